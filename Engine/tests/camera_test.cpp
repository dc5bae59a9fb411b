/*
 * Tests the Camera component: its default property list and values, and whether its projection_
 * matrix matches the double-precision reference matrices built by the two helpers below, in both
 * perspective and orthographic mode. Each test builds a camera, edits properties through Set and
 * then reads projection_ directly, so every test relies on a property change rebuilding the
 * projection at once. Duplicates are checked for copied values, lock flags and an identical
 * projection, and for not sharing properties with the original.
 */
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "glm_near.h"
#include "scene/components/camera.h"

namespace {

// The projection written out entry by entry, in double precision.
glm::mat4 Perspective(double fov, double width, double height, double near_plane,
                      double far_plane) {
  // t is the tangent of half the field of view, with fov in degrees, because fov * pi / 360 = (fov
  // / 2) * pi / 180. For 45 degrees t is about 0.41421, so m[1][1] is about 2.41421, the value
  // checked on the default camera.
  const double t = std::tan(fov * M_PI / 360.0);
  glm::mat4 m(0.0f);
  // The aspect width / height is divided in double, so 1000x300 gives 3.333 here rather than 3.
  m[0][0] = static_cast<float>(1.0 / (width / height * t));
  m[1][1] = static_cast<float>(1.0 / t);
  m[2][2] = static_cast<float>(-(far_plane + near_plane) / (far_plane - near_plane));
  // glm indexes [column][row], so this entry copies -z into clip w, and m[3][3] stays 0.
  m[2][3] = -1.0f;
  m[3][2] = static_cast<float>(-2.0 * far_plane * near_plane / (far_plane - near_plane));
  return m;
}

// The view height is the width scaled by height / width. For 1000x500 and a width of 10 it is 5,
// so the y scale is 2 / 5 = 0.4.
glm::mat4 Orthographic(double view_width, double width, double height) {
  glm::mat4 m(1.0f);
  m[0][0] = static_cast<float>(2.0 / view_width);
  m[1][1] = static_cast<float>(2.0 / (view_width * height / width));
  // A fixed depth scale with no offset: z = -10 maps to 1 and z = 10 maps to -1.
  m[2][2] = -0.1f;
  return m;
}

TEST(CameraTest, DefaultCameraListsItsSevenProperties) {
  Camera camera;
  const std::vector<Property*> properties = camera.GetProperties();
  // The order matters, because EXPECT_EQ compares the two pointer vectors element by element.
  const std::vector<Property*> expected = {
      &camera.render_width_, &camera.render_height_, &camera.near_plane_,
      &camera.far_plane_,    &camera.perspective_,   &camera.fov_,
      &camera.orthographic_width_};
  EXPECT_EQ(properties, expected);
  const char* const names[] = {"Render Width (px)", "Render Height (px)", "Near Plane",
                               "Far Plane",         "Perspective Camera?", "FOV",
                               "Orthographic View Width"};
  // Names are matched to the property list by index, so reordering the properties fails both
  // checks.
  for (std::size_t i = 0; i < properties.size(); ++i) EXPECT_EQ(properties[i]->GetName(), names[i]);

  EXPECT_EQ(camera.render_width_.Get(), 1280);
  EXPECT_EQ(camera.render_height_.Get(), 720);
  EXPECT_TRUE(camera.render_width_.IsNonNegative());
  EXPECT_TRUE(camera.render_height_.IsNonNegative());
  // This is the exact double value of 0.1f, so the default near plane is stored through a float.
  EXPECT_EQ(camera.near_plane_.Get(), 0.10000000149011612);
  EXPECT_EQ(camera.far_plane_.Get(), 100.0);
  EXPECT_TRUE(camera.perspective_.Get());
  EXPECT_EQ(camera.fov_.Get(), 45.0);
  EXPECT_EQ(camera.orthographic_width_.Get(), 5.0);
  EXPECT_EQ(camera.GetType(), ComponentType::Camera);
  EXPECT_EQ(camera.GetCategory(), ComponentType::Camera);
}

TEST(CameraTest, DefaultProjectionHasTheKnownEntries) {
  Camera camera;
  // 2.4142137 is 1 / tan(22.5 degrees), from the default 45-degree field of view.
  EXPECT_NEAR(camera.projection_[1][1], 2.4142137f, 1e-6f);
  // The x scale equals the y scale divided by the 1280 / 720 aspect.
  EXPECT_NEAR(camera.projection_[0][0], camera.projection_[1][1] * 720.0f / 1280.0f, 1e-6f);
  EXPECT_EQ(camera.projection_[2][3], -1.0f);
  // A zero here, together with the -1 above, marks a perspective matrix.
  EXPECT_EQ(camera.projection_[3][3], 0.0f);
}

struct PerspectiveCase {
  double fov;
  int width, height;
  double near_plane, far_plane;
};

TEST(CameraTest, PerspectiveProjectionFollowsTheSettings) {
  // The cases cover landscape, 4:3, portrait and very wide aspects.
  const PerspectiveCase cases[] = {
      {45, 1280, 720, 0.1, 100}, {60, 800, 600, 1, 50}, {90, 300, 1000, 0.5, 10},
      {30, 1000, 300, 2, 2000},  // aspect 3.33: integer division would give 3
  };
  for (const PerspectiveCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fov << " " << c.width << "x" << c.height);
    // The last argument is the orthographic width, which has no effect while perspective is on.
    Camera camera(c.fov, c.width, c.height, c.near_plane, c.far_plane, 5);
    EXPECT_TRUE(MatricesNear(camera.projection_,
                             Perspective(c.fov, c.width, c.height, c.near_plane, c.far_plane),
                             1e-5f));
  }
}

TEST(CameraTest, OrthographicProjectionMapsTheViewBoxOntoTheClipCube) {
  // For 1000x500 with a view width of 10 the box is 10 by 5, and the depth range is -10 to 10 from
  // the fixed depth scale.
  Camera camera(45, 1000, 500, 0.1, 100, 10);
  camera.perspective_.Set(false);
  const glm::mat4& p = camera.projection_;
  // Opposite corners of the view box must land on (1,1,1) and (-1,-1,-1).
  const glm::vec4 corner_high = p * glm::vec4(5, 2.5f, -10, 1);
  const glm::vec4 corner_low = p * glm::vec4(-5, -2.5f, 10, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(corner_high[i], 1.0f, 1e-6f);
    EXPECT_NEAR(corner_low[i], -1.0f, 1e-6f);
  }
  // w stays exactly 1, so no perspective divide takes place.
  EXPECT_EQ(corner_high.w, 1.0f);
}

TEST(CameraTest, OrthographicHeightUsesTheRealAspect) {
  const struct {
    int width, height;
    double view_width;
  } cases[] = {{1280, 720, 8}, {1000, 300, 10}, {720, 1280, 3}, {1000, 500, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    Camera camera(45, c.width, c.height, 0.1, 100, c.view_width);
    camera.perspective_.Set(false);
    EXPECT_TRUE(
        MatricesNear(camera.projection_, Orthographic(c.view_width, c.width, c.height), 1e-6f));
  }
}

TEST(CameraTest, NegativeOrthographicWidthBecomesFive) {
  // A negative orthographic width is replaced by 5 during construction.
  Camera camera(45, 1280, 720, 0.1, 100, -1);
  EXPECT_EQ(camera.orthographic_width_.Get(), 5.0);
}

TEST(CameraTest, EveryPropertyChangeRecomputesTheProjection) {
  const struct {
    const char* what;
    std::function<void(Camera&)> edit;
    glm::mat4 expected;
  } cases[] = {
      {"width", [](Camera& c) { c.render_width_.Set(640); }, Perspective(45, 640, 720, 0.1, 100)},
      {"height", [](Camera& c) { c.render_height_.Set(480); },
       Perspective(45, 1280, 480, 0.1, 100)},
      {"near", [](Camera& c) { c.near_plane_.Set(1.0); }, Perspective(45, 1280, 720, 1, 100)},
      {"far", [](Camera& c) { c.far_plane_.Set(10.0); }, Perspective(45, 1280, 720, 0.1, 10)},
      {"fov", [](Camera& c) { c.fov_.Set(60.0); }, Perspective(60, 1280, 720, 0.1, 100)},
      {"switch", [](Camera& c) { c.perspective_.Set(false); }, Orthographic(5, 1280, 720)},
      {"orthographic width",
       [](Camera& c) {
         // The orthographic width only shows in the matrix once perspective is off.
         c.perspective_.Set(false);
         c.orthographic_width_.Set(12.0);
       },
       Orthographic(12, 1280, 720)},
      {"switch back",
       [](Camera& c) {
         // Turning perspective off and back on must restore the original perspective matrix from
         // the unchanged settings.
         c.perspective_.Set(false);
         c.perspective_.Set(true);
       },
       Perspective(45, 1280, 720, 0.1, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh camera for each case, so edits never add up across cases.
    Camera camera(45, 1280, 720, 0.1, 100, 5);
    c.edit(camera);
    EXPECT_TRUE(MatricesNear(camera.projection_, c.expected, 1e-5f));
  }
}

TEST(CameraTest, DuplicateCopiesEditedValues) {
  Camera camera;
  camera.orthographic_width_.Set(12.0);
  camera.fov_.Set(70.0);
  camera.render_width_.Set(640);
  // The lock flag is set as well, to check that flags are copied along with values.
  camera.far_plane_.SetLocked(true);
  std::unique_ptr<Component> component(camera.DuplicateComponent());
  auto* copy = dynamic_cast<Camera*>(component.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->orthographic_width_.Get(), 12.0);
  EXPECT_EQ(copy->fov_.Get(), 70.0);
  EXPECT_EQ(copy->render_width_.Get(), 640);
  EXPECT_TRUE(copy->far_plane_.IsLocked());
  // A tolerance of zero asks for an identical projection.
  EXPECT_TRUE(MatricesNear(copy->projection_, camera.projection_, 0.0f));

  // Editing the copy must leave the original at 70, which shows that properties are not shared.
  copy->fov_.Set(20.0);
  EXPECT_EQ(camera.fov_.Get(), 70.0);
}

TEST(CameraTest, DuplicateOfAnOrthographicCameraProjectsOrthographically) {
  Camera camera(45, 1280, 720, 0.1, 100, 5);
  camera.perspective_.Set(false);
  camera.orthographic_width_.Set(12.0);
  std::unique_ptr<Component> component(camera.DuplicateComponent());
  auto* copy = dynamic_cast<Camera*>(component.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->perspective_.Get());
  // The copy's projection must follow the copied perspective flag and width, not a perspective
  // default.
  EXPECT_TRUE(MatricesNear(copy->projection_, Orthographic(12, 1280, 720), 1e-6f));
  EXPECT_TRUE(MatricesNear(copy->projection_, camera.projection_, 0.0f));
}

}  // namespace
