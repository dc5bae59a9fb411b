/*
 * Tests SceneCamera, whose position comes from a pivot transform with an eye transform offset
 * along the pivot's z, and whose camera_ holds the render size, field of view, orthographic width
 * and projection. The fixture sets an 800 x 600 screen and focuses on the origin, which puts the
 * eye 3 units back. The tests read the inner members directly to check that screen size, focus and
 * zoom keep the orthographic width equal to the perspective view's width at the eye distance, that
 * orbit and pan act only in perspective, and that GetRay gives rays that project back onto their
 * pixel in both projections through a parameterised suite.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <vector>

#include "glm_near.h"
#include "scene/scene_camera.h"

namespace {

// Walks all 16 entries, column by column, to catch infinite or NaN values in a projection.
bool AllFinite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// The orthographic width that matches the perspective view at the eye's distance d.
double WidthAt(double d, double fov, double width, double height) {
  // fov is the vertical field of view in degrees, so fov * pi / 360 is half of it in radians; e.g.
  // d = 3, fov = 45, 800 x 600 gives 2 * 3 * 0.41421 * 4/3 ≈ 3.3137.
  return 2.0 * d * std::tan(fov * M_PI / 360.0) * width / height;
}

// Column 3 of the transform is the camera's world position.
glm::vec3 Position(const SceneCamera& camera) { return glm::vec3(camera.GetTransform()[3]); }
glm::vec3 Forward(const SceneCamera& camera) {
  // The camera looks down its local -z, so forward is the negated, normalised third column.
  return -glm::normalize(glm::vec3(camera.GetTransform()[2]));
}

// A view of 800 x 600 pixels focused on the origin.
class SceneCameraTest : public ::testing::Test {
 protected:
  SceneCameraTest() {
    camera_.SetScreenSize(800, 600);
    camera_.SetFocus(glm::vec3(0.0f));
  }

  // Switches projection by setting the perspective_ property directly.
  void MakeOrthographic() { camera_.camera_.perspective_.Set(false); }

  SceneCamera camera_;
};

TEST(SceneCameraDefaultsTest, NewCameraIsPerspectiveWithoutScreenSize) {
  SceneCamera camera;
  EXPECT_EQ(camera.screen_width_, 0.0f);
  EXPECT_EQ(camera.screen_height_, 0.0f);
  EXPECT_TRUE(camera.IsPerspective());
  EXPECT_EQ(camera.camera_.render_width_.Get(), 1280);
  EXPECT_EQ(camera.camera_.render_height_.Get(), 720);
  EXPECT_EQ(camera.camera_.fov_.Get(), 45.0);
  EXPECT_EQ(camera.camera_.orthographic_width_.Get(), 5.0);
  EXPECT_EQ(camera.GetTransform(), glm::mat4(1.0f));
}

TEST_F(SceneCameraTest, ScreenSizeSetsTheRenderSizeAndTheProjection) {
  EXPECT_EQ(camera_.screen_width_, 800.0f);
  EXPECT_EQ(camera_.screen_height_, 600.0f);
  EXPECT_EQ(camera_.camera_.render_width_.Get(), 800);
  EXPECT_EQ(camera_.camera_.render_height_.Get(), 600);
  const glm::mat4& p = camera_.camera_.projection_;
  // A perspective projection has p[0][0] = p[1][1] / aspect, so with aspect 800 / 600 it equals
  // p[1][1] * 0.75.
  EXPECT_NEAR(p[0][0], p[1][1] * 600.0f / 800.0f, 1e-6f);
}

TEST_F(SceneCameraTest, OrthographicWidthUsesTheRealAspect) {
  // 1280 / 720 in whole numbers would be 1.
  camera_.SetScreenSize(1280, 720);
  // Distance 3 because the fixture's focus puts the eye 3 units from the pivot.
  EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), WidthAt(3, 45, 1280, 720), 1e-5);
  camera_.SetScreenSize(333, 1000);
  EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), WidthAt(3, 45, 333, 1000), 1e-5);
}

TEST_F(SceneCameraTest, FocusPlacesTheViewerThreeUnitsBehindThePoint) {
  const struct {
    glm::vec3 point;
    glm::vec3 orbit_axis;
    double orbit_degrees;
  } cases[] = {{{0, 0, 0}, {0, 1, 0}, 0},
               {{1, 2, 3}, {0, 1, 0}, 90},
               {{-4, 0, -7}, {1, 1, 0}, 30},
               {{0, 5, 0}, {1, 0, 0}, -60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orbit_degrees);
    camera_.Orbit(c.orbit_axis, c.orbit_degrees);
    // Zoom(2) moves the eye to 5, so the check below shows that SetFocus sets it back to (0, 0,
    // 3).
    camera_.Zoom(2.0f);  // the focus resets the eye offset
    camera_.SetFocus(c.point);
    // The pivot's local z column; the eye sits 3 units along it from the focus point.
    const glm::vec3 local_z = glm::vec3(camera_.pivot_.GetMatrix()[2]);
    EXPECT_TRUE(VectorsNear(Position(camera_), c.point + 3.0f * local_z, 1e-5f));
    EXPECT_EQ(camera_.eye_.translation_.Get(), glm::vec3(0, 0, 3));
    EXPECT_EQ(camera_.pivot_.translation_.Get(), c.point);
  }
}

TEST_F(SceneCameraTest, OrthographicWidthDoesNotDependOnWhereTheFocusIs) {
  const double expected = WidthAt(3, 45, 800, 600);
  // A focus at z -3 puts the eye at world z 0 and -3.5 puts it past zero; the width must still
  // follow the 3-unit eye offset only.
  for (float z : {0.0f, 5.0f, -2.0f, -3.0f, -3.5f, -50.0f}) {
    SCOPED_TRACE(z);
    camera_.SetFocus(glm::vec3(1, 2, z));
    EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), expected, 1e-5);
    camera_.SetScreenSize(800, 600);
    EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), expected, 1e-5);
    MakeOrthographic();
    EXPECT_TRUE(AllFinite(camera_.camera_.projection_));
    // Restores perspective for the next iteration.
    camera_.camera_.perspective_.Set(true);
  }
}

TEST_F(SceneCameraTest, ZoomMovesTheEyeAndScalesTheOrthographicWidth) {
  const double width = camera_.camera_.orthographic_width_.Get();
  // Zoom(1) moves the eye offset from 3 to 4, so the width scales by 4/3; Zoom(-2) then gives 2
  // and a factor of 2/3.
  camera_.Zoom(1.0f);
  EXPECT_EQ(camera_.eye_.translation_.Get(), glm::vec3(0, 0, 4));
  EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), width * 4.0 / 3.0, 1e-6);
  EXPECT_TRUE(VectorsNear(Position(camera_), glm::vec3(0, 0, 4), 1e-6f));
  camera_.Zoom(-2.0f);
  EXPECT_EQ(camera_.eye_.translation_.Get(), glm::vec3(0, 0, 2));
  EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), width * 2.0 / 3.0, 1e-6);
}

TEST_F(SceneCameraTest, ZoomWithAFarAwayFocusStillScalesByTheEyeDistance) {
  camera_.SetFocus(glm::vec3(0, 0, -10));
  const double width = camera_.camera_.orthographic_width_.Get();
  // The focus at z -10 does not enter: the eye offset goes from 3 to 6, doubling the width.
  camera_.Zoom(3.0f);
  EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), width * 2.0, 1e-6);
}

TEST_F(SceneCameraTest, ZoomingThroughThePivotKeepsAUsableWidthAndComesBack) {
  MakeOrthographic();
  const double width = camera_.camera_.orthographic_width_.Get();
  // Five steps of -1 take the eye offset through 2, 1, 0, -1, -2, past the pivot; the width must
  // stay finite, positive and no larger than at the start.
  for (int i = 0; i < 5; ++i) {
    camera_.Zoom(-1.0f);
    const double w = camera_.camera_.orthographic_width_.Get();
    EXPECT_TRUE(std::isfinite(w));
    EXPECT_GT(w, 0.0);
    EXPECT_LE(w, width);
    EXPECT_TRUE(AllFinite(camera_.camera_.projection_));
  }
  EXPECT_EQ(camera_.eye_.translation_.Get(), glm::vec3(0, 0, -2));
  // Five +1 steps bring the offset back to 3 and the width back to its start within a relative
  // 1e-6.
  for (int i = 0; i < 5; ++i) camera_.Zoom(1.0f);
  EXPECT_NEAR(camera_.camera_.orthographic_width_.Get(), width, 1e-6 * width);
}

TEST_F(SceneCameraTest, UnfocusedCameraStillGetsAPositiveWidth) {
  SceneCamera camera;  // eye on the pivot
  camera.SetScreenSize(640, 480);
  EXPECT_GT(camera.camera_.orthographic_width_.Get(), 0.0);
  camera.camera_.perspective_.Set(false);
  EXPECT_TRUE(AllFinite(camera.camera_.projection_));
}

TEST_F(SceneCameraTest, OrbitTurnsThePivotInItsOwnFrame) {
  camera_.Orbit({0, 1, 0}, 90);
  // A 90° turn about y moves the eye from +z to +x, now looking toward -x.
  EXPECT_TRUE(VectorsNear(Position(camera_), glm::vec3(3, 0, 0), 1e-5f));
  EXPECT_TRUE(VectorsNear(Forward(camera_), glm::vec3(-1, 0, 0), 1e-5f));
  // About the pivot's own x axis, which now points along world -z.
  camera_.Orbit({1, 0, 0}, 90);
  // The eye ends 3 units below the pivot.
  EXPECT_TRUE(VectorsNear(Position(camera_), glm::vec3(0, -3, 0), 1e-5f));
}

TEST_F(SceneCameraTest, OrthographicCameraDoesNotOrbitOrPan) {
  MakeOrthographic();
  const glm::mat4 before = camera_.GetTransform();
  camera_.Orbit({0, 1, 0}, 45);
  camera_.Pan({1, 0, 0}, 30);
  // Orthographic mode ignores Orbit and Pan, leaving the transform and both rotations untouched.
  EXPECT_EQ(camera_.GetTransform(), before);
  EXPECT_EQ(camera_.pivot_.rotation_.Get(), glm::vec3(0, 0, 0));
  EXPECT_EQ(camera_.eye_.rotation_.Get(), glm::vec3(0, 0, 0));
}

TEST_F(SceneCameraTest, PanTurnsTheEye) {
  camera_.Pan({0, 1, 0}, 90);
  // Pan turns the eye in place: the position stays at (0, 0, 3) while the view swings to -x.
  EXPECT_TRUE(VectorsNear(Position(camera_), glm::vec3(0, 0, 3), 1e-5f));
  EXPECT_TRUE(VectorsNear(Forward(camera_), glm::vec3(-1, 0, 0), 1e-5f));
}

TEST_F(SceneCameraTest, MoveShiftsThePivotInBothProjections) {
  camera_.Move({1, 2, 3}, Space::World);
  EXPECT_EQ(camera_.pivot_.translation_.Get(), glm::vec3(1, 2, 3));
  MakeOrthographic();
  camera_.Move({1, 0, 0}, Space::World);
  EXPECT_EQ(camera_.pivot_.translation_.Get(), glm::vec3(2, 2, 3));
  // The orthographic camera sits on the pivot, so its position equals the pivot.
  EXPECT_TRUE(VectorsNear(Position(camera_), glm::vec3(2, 2, 3), 1e-6f));
}

TEST_F(SceneCameraTest, LocalMoveFollowsTheScreenAxes) {
  camera_.Orbit({0, 1, 0}, 60);
  camera_.Orbit({1, 0, 0}, -20);
  const glm::mat4 view = camera_.GetTransform();
  // Columns 0 and 1 are the camera's right and up directions in world space.
  const glm::vec3 right = glm::vec3(view[0]);
  const glm::vec3 up = glm::vec3(view[1]);
  const glm::vec3 before = Position(camera_);
  camera_.Move({0.5f, -0.25f, 0}, Space::Local);
  // A local move of (0.5, -0.25, 0) shifts the camera by those amounts along right and up.
  EXPECT_TRUE(VectorsNear(Position(camera_) - before, 0.5f * right - 0.25f * up, 1e-5f));
}

TEST_F(SceneCameraTest, DistanceIsMeasuredAlongTheViewAxis) {
  camera_.Orbit({0, 1, 0}, 30);
  EXPECT_NEAR(camera_.GetDistance(glm::vec3(0.0f)), 3.0f, 1e-5f);
  const glm::vec3 ahead = Position(camera_) + 7.0f * Forward(camera_);
  const glm::vec3 aside = ahead + 2.0f * glm::vec3(camera_.GetTransform()[0]);
  EXPECT_NEAR(camera_.GetDistance(ahead), 7.0f, 1e-5f);
  // aside is 2 units to the right of ahead at the same depth, so its distance along the view axis
  // is still 7.
  EXPECT_NEAR(camera_.GetDistance(aside), 7.0f, 1e-5f);
  MakeOrthographic();  // the orthographic camera sits on the pivot
  EXPECT_NEAR(camera_.GetDistance(glm::vec3(0.0f)), 0.0f, 1e-5f);
}

// Where a pixel's centre lies in normalised device coordinates, pixels counted from the
// bottom-left.
glm::vec2 PixelCentre(glm::vec2 pixel, float width, float height) {
  // Pixel (0, 0) maps to (0.5 / 800 * 2 - 1, 0.5 / 600 * 2 - 1) = (-0.99875, -0.99833).
  return {(pixel.x + 0.5f) / width * 2.0f - 1.0f, (pixel.y + 0.5f) / height * 2.0f - 1.0f};
}

glm::vec2 Project(const SceneCamera& camera, const glm::vec3& world) {
  // The inverse camera transform is the view matrix; projecting and dividing by w gives normalised
  // device coordinates.
  const glm::vec4 clip =
      camera.camera_.projection_ * glm::inverse(camera.GetTransform()) * glm::vec4(world, 1.0f);
  return glm::vec2(clip) / clip.w;
}

// The parameter is true for perspective and false for orthographic.
class SceneCameraRayTest : public SceneCameraTest,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(SceneCameraRayTest, RayThroughAPixelProjectsBackOntoThatPixel) {
  if (!GetParam()) MakeOrthographic();
  camera_.Orbit({0, 1, 0}, 35);
  camera_.Orbit({1, 0, 0}, -15);
  camera_.Move({1, -2, 0.5f}, Space::World);
  // Corners, an interior pixel, and (399.5, 299.5), whose half-pixel-shifted centre is NDC (0, 0).
  const glm::vec2 pixels[] = {{0, 0}, {799, 599}, {799, 0}, {0, 599}, {100, 450}, {399.5f, 299.5f}};
  for (const glm::vec2& pixel : pixels) {
    SCOPED_TRACE(::testing::Message() << pixel.x << ", " << pixel.y);
    glm::vec3 origin, direction;
    camera_.GetRay(pixel, origin, direction);
    EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
    // Two points along the ray must land on the same pixel centre, which holds only if the ray
    // follows the projection's lines of sight.
    for (float t : {0.5f, 4.0f}) {
      const glm::vec2 ndc = Project(camera_, origin + t * direction);
      const glm::vec2 expected = PixelCentre(pixel, 800, 600);
      EXPECT_NEAR(ndc.x, expected.x, 1e-4f);
      EXPECT_NEAR(ndc.y, expected.y, 1e-4f);
    }
  }
}

TEST_P(SceneCameraRayTest, CentrePixelLooksAlongTheViewAxis) {
  if (!GetParam()) MakeOrthographic();
  camera_.Orbit({1, 1, 0}, 40);
  glm::vec3 origin, direction;
  camera_.GetRay({399.5f, 299.5f}, origin, direction);
  EXPECT_TRUE(VectorsNear(origin, Position(camera_), 1e-5f));
  EXPECT_TRUE(VectorsNear(direction, Forward(camera_), 1e-5f));
}

INSTANTIATE_TEST_SUITE_P(Projections, SceneCameraRayTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names the two instantiations Perspective and Orthographic.
                           return info.param ? "Perspective" : "Orthographic";
                         });

TEST_F(SceneCameraTest, BottomPixelsLookDown) {
  glm::vec3 origin, direction;
  camera_.GetRay({400, 0}, origin, direction);
  // Pixel rows count from the bottom, so row 0 looks down and column 0 looks left.
  EXPECT_LT(direction.y, 0.0f);
  camera_.GetRay({0, 300}, origin, direction);
  EXPECT_LT(direction.x, 0.0f);
}

TEST_F(SceneCameraTest, CopyIsAnEqualIndependentCamera) {
  camera_.Orbit({0, 1, 0}, 20);
  camera_.Move({1, 1, 1}, Space::World);
  camera_.Zoom(1.5f);
  MakeOrthographic();
  SceneCamera copy(camera_);
  EXPECT_FALSE(copy.IsPerspective());
  EXPECT_EQ(copy.screen_width_, 800.0f);
  EXPECT_EQ(copy.screen_height_, 600.0f);
  EXPECT_EQ(copy.camera_.orthographic_width_.Get(), camera_.camera_.orthographic_width_.Get());
  EXPECT_TRUE(MatricesNear(copy.camera_.projection_, camera_.camera_.projection_, 0.0f));
  EXPECT_TRUE(MatricesNear(copy.GetTransform(), camera_.GetTransform(), 0.0f));
  EXPECT_TRUE(MatricesNear(copy.eye_.GetMatrix(), camera_.eye_.GetMatrix(), 0.0f));

  copy.Move({5, 0, 0}, Space::World);
  // Moving the copy leaves the original's pivot at (1, 1, 1).
  EXPECT_EQ(camera_.pivot_.translation_.Get(), glm::vec3(1, 1, 1));
}

TEST(SceneCameraDeathTest, ZeroHeightAsserts) {
  SceneCamera camera;
  // The death message is matched against the asserted condition text "height > 0".
  EXPECT_DEATH(camera.SetScreenSize(100, 0), "height > 0");
}

}  // namespace
