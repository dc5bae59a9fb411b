#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <vector>

#include "glm_near.h"
#include "rotator.h"
#include "scaler.h"
#include "scene/scene_camera.h"
#include "translator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pixel {
  int x;
  int y;
};

bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

glm::vec3 ToView(const SceneCamera& camera, glm::vec3 world) {
  return glm::vec3(glm::inverse(camera.GetTransform()) * glm::vec4(world, 1.0f));
}

glm::vec3 ToWorld(const SceneCamera& camera, glm::vec3 view) {
  return glm::vec3(camera.GetTransform() * glm::vec4(view, 1.0f));
}

// Perspective: 801 x 601 pixels, so that pixel (400, 300) looks straight down the view axis;
// the camera sits at (0, 0, 3) and looks at the origin.
void MakePerspective(SceneCamera& camera) {
  camera.SetScreenSize(801, 601);
  camera.SetFocus(glm::vec3(0.0f));
}

// Orthographic: the camera sits at the origin looking down -z, 801 x 601 pixels of 0.01 world
// units each, pixel (400, 300) on the view axis.
void MakeOrthographic(SceneCamera& camera) {
  camera.SetScreenSize(801, 601);
  camera.camera_.perspective_.Set(false);
  camera.camera_.orthographic_width_.Set(8.01);
}

// Perspective, 800 x 600 pixels: the origin projects to the screen position (400, 300) exactly.
void MakeEvenPerspective(SceneCamera& camera) {
  camera.SetScreenSize(800, 600);
  camera.SetFocus(glm::vec3(0.0f));
}

// Drives a translator along a path and checks at every step that the deltas add up to the
// displacement it reports; returns the sum.
glm::vec3 DragAndSum(Translator& translator, const std::vector<Pixel>& path) {
  glm::vec3 sum(0.0f);
  for (const Pixel& p : path) {
    glm::vec3 delta(-1.0f);
    translator.TranslationUpdate(p.x, p.y, delta);
    EXPECT_TRUE(IsFinite(delta));
    sum += delta;
    EXPECT_TRUE(VectorsNear(sum, translator.GetTotal(), 1e-5f)) << "at " << p.x << ", " << p.y;
  }
  return sum;
}

double RotateAndSum(Rotator& rotator, const std::vector<Pixel>& path, glm::vec3 expected_axis) {
  double sum = 0.0;
  for (const Pixel& p : path) {
    glm::vec3 axis(-1.0f);
    double degrees = -1000.0;
    rotator.RotationUpdate(p.x, p.y, axis, degrees);
    EXPECT_TRUE(std::isfinite(degrees));
    EXPECT_EQ(axis, expected_axis);
    sum += degrees;
  }
  return sum;
}

glm::vec3 ScaleAt(Scaler& scaler, Pixel p) {
  glm::vec3 factors(-1.0f);
  scaler.ScaleUpdate(p.x, p.y, factors);
  EXPECT_EQ(factors.x, factors.y);
  EXPECT_EQ(factors.x, factors.z);
  return factors;
}

// ---------------------------------------------------------------------------------------------
// Translator

TEST(TranslatorTest, GeometryHelpers) {
  EXPECT_TRUE(VectorsNear(Translator::RayPlaneIntersection({0, 0, 5}, {0, 0, -1}, {0, 0, 1, -1}),
                          {0, 0, 1}, 1e-6f));
  EXPECT_TRUE(VectorsNear(
      Translator::RayPlaneIntersection({1, 1, 1}, glm::normalize(glm::vec3(1, 1, 0)), {1, 0, 0, -3}),
      {3, 3, 1}, 1e-5f));
  EXPECT_TRUE(VectorsNear(Translator::ClosestPointOnLine({3, 4, 5}, {0, 1, 0}, {1, 0, 0}),
                          {3, 1, 0}, 1e-6f));
}

TEST(TranslatorTest, PlaneDragsAddUpAndFollowTheMouse) {
  const struct {
    const char* name;
    bool perspective;
    glm::vec4 plane;
    std::vector<Pixel> path;
    glm::vec3 expected_total;
  } cases[] = {
      {"orthographic facing plane, back to the press pixel",
       false, {0, 0, 0, 0}, {{410, 300}, {420, 330}, {400, 300}}, {0, 0, 0}},
      {"orthographic facing plane", false, {0, 0, 0, 0}, {{410, 300}, {425, 280}},
       {0.25f, -0.2f, 0}},
      {"orthographic XY plane", false, {0, 0, 1, 3}, {{390, 300}, {350, 350}}, {-0.5f, 0.5f, 0}},
      {"perspective XY plane, back to the press pixel", true, {0, 0, 1, 0},
       {{500, 300}, {450, 350}, {380, 290}, {400, 300}}, {0, 0, 0}},
      // 100 pixels at focal length 601 / (2 tan 22.5 deg), 3 units away.
      {"perspective facing plane", true, {0, 0, 0, 0}, {{450, 320}, {500, 300}},
       {static_cast<float>(300.0 * 2.0 * std::tan(kPi / 8.0) / 601.0), 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneCamera camera;
    if (c.perspective) MakePerspective(camera);
    else MakeOrthographic(camera);
    Translator translator;
    translator.SetSceneCamera(&camera);
    // The press at pixel (400, 300) hits the origin (perspective) or (0, 0, -3) (orthographic).
    const glm::vec3 pressed = c.perspective ? glm::vec3(0, 0, 0) : glm::vec3(0, 0, -3);
    translator.TranslationBegin(ToView(camera, pressed), c.plane, glm::vec3(7, 8, 9));
    EXPECT_FALSE(translator.IsAxisMode());
    EXPECT_EQ(translator.GetOffset(), glm::vec3(7, 8, 9));
    const glm::vec3 sum = DragAndSum(translator, c.path);
    EXPECT_TRUE(VectorsNear(sum, c.expected_total, 1e-5f));
  }
}

TEST(TranslatorTest, FacingPlaneKeepsThePressDepthForAnyCameraOrientation) {
  SceneCamera camera;
  MakePerspective(camera);
  camera.Orbit(glm::vec3(1, 1, 0), 40.0);
  camera.SetFocus(glm::vec3(2, -1, 0.5f));
  // A point 1.5 units off the view axis's pressed depth, as the picking buffer delivers it.
  const glm::vec3 press_view(0.2f, -0.3f, -4.5f);
  Translator translator;
  translator.SetSceneCamera(&camera);
  translator.TranslationBegin(press_view, glm::vec4(0.0f), glm::vec3(0.0f));
  const glm::vec4 plane = translator.GetPlane();
  EXPECT_NEAR(glm::length(glm::vec3(plane)), 1.0f, 1e-5f);
  const glm::vec3 pressed = ToWorld(camera, press_view);
  EXPECT_NEAR(glm::dot(glm::vec3(plane), pressed) + plane.w, 0.0f, 1e-4f);
  for (const Pixel& p : std::vector<Pixel>{{10, 20}, {700, 550}, {400, 300}}) {
    glm::vec3 delta;
    translator.TranslationUpdate(p.x, p.y, delta);
    const glm::vec3 reached = ToView(camera, pressed + translator.GetTotal());
    EXPECT_NEAR(reached.z, press_view.z, 1e-4f);
  }
}

TEST(TranslatorTest, AxisDragMovesAlongTheAxisOnly) {
  const struct {
    glm::vec3 axis;
    glm::vec3 expected_total;
  } cases[] = {{{1, 0, 0}, {0.1f, 0, 0}},
               {{0, 1, 0}, {0, 0.05f, 0}},
               {{-1, 0, 0}, {0.1f, 0, 0}},
               {glm::normalize(glm::vec3(1, 1, 0)), {0.075f, 0.075f, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axis.x + 10 * c.axis.y);
    SceneCamera camera;
    MakeOrthographic(camera);
    Translator translator;
    translator.SetSceneCamera(&camera);
    translator.AxisTranslationBegin(glm::vec3(0, 0, -3), c.axis, glm::vec3(0.0f));
    EXPECT_TRUE(translator.IsAxisMode());
    const glm::vec3 sum = DragAndSum(translator, {{403, 301}, {410, 305}});
    EXPECT_TRUE(VectorsNear(sum, c.expected_total, 1e-5f));
  }
}

// In the orthographic view every ray runs along -z, so |axis . ray| is the cosine of the axis's
// angle from the z axis.
TEST(TranslatorTest, AxisNearTheViewRayHoldsStill) {
  const struct {
    double degrees_from_ray;
    bool frozen;
  } cases[] = {{0, true},    {5, true},     {7.9, true},    {8.2, false},  {30, false},
               {90, false},  {171.9, true}, {175, true},    {180, true},   {171.7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees_from_ray);
    const double angle = c.degrees_from_ray * kPi / 180.0;
    const glm::vec3 axis(static_cast<float>(std::sin(angle)), 0.0f,
                         static_cast<float>(std::cos(angle)));
    SceneCamera camera;
    MakeOrthographic(camera);
    Translator translator;
    translator.SetSceneCamera(&camera);
    translator.AxisTranslationBegin(glm::vec3(0, 0, -3), axis, glm::vec3(0.0f));
    const glm::vec3 sum = DragAndSum(translator, {{410, 300}, {420, 310}});
    if (c.frozen) {
      EXPECT_EQ(sum, glm::vec3(0.0f));
    } else {
      // The axis point closest to the ray is 0.2 units to the right, whatever the tilt.
      EXPECT_NEAR(sum.x, 0.2f, 1e-4f);
      EXPECT_TRUE(VectorsNear(glm::normalize(sum), axis * (axis.x > 0 ? 1.0f : -1.0f), 1e-4f));
    }
  }
}

// The ray under the mouse can swing into the 0.99 cone in mid-drag (perspective): the drag then
// stays where it was instead of snapping back to the press point, and picks up again on the way
// out.
TEST(TranslatorTest, AxisEnteringTheFrozenConeMidDragHoldsItsPlace) {
  SceneCamera camera;
  MakePerspective(camera);
  const double tilt = 20.0 * kPi / 180.0;  // the axis's vanishing point lies right of the centre
  const glm::vec3 axis(static_cast<float>(std::sin(tilt)), 0.0f,
                       static_cast<float>(-std::cos(tilt)));
  Translator translator;
  translator.SetSceneCamera(&camera);
  translator.AxisTranslationBegin(ToView(camera, glm::vec3(0.0f)), axis, glm::vec3(0.0f));

  glm::vec3 delta;
  translator.TranslationUpdate(500, 300, delta);  // about 12 degrees off the axis: moves
  const glm::vec3 outside = translator.GetTotal();
  ASSERT_GT(glm::length(outside), 0.1f);
  translator.TranslationUpdate(600, 300, delta);  // about 4.6 degrees off the axis: frozen
  EXPECT_EQ(delta, glm::vec3(0.0f));
  EXPECT_EQ(translator.GetTotal(), outside);
  translator.TranslationUpdate(500, 300, delta);
  EXPECT_TRUE(VectorsNear(delta, glm::vec3(0.0f), 1e-5f));
  translator.TranslationUpdate(400, 300, delta);
  EXPECT_TRUE(VectorsNear(translator.GetTotal(), glm::vec3(0.0f), 1e-5f));
}

TEST(TranslatorTest, DegenerateDragsGiveZeroIncrements) {
  const struct {
    const char* name;
    bool perspective;
    bool sized;
    bool axis_mode;
    glm::vec4 plane_or_axis;
  } cases[] = {
      // Row 300 of the perspective view lies in the plane y = 0 through the camera.
      {"ray inside the plane", true, true, false, {0, 1, 0, 0}},
      {"ray parallel to the plane", true, true, false, {0, 1, 0, -1}},
      {"orthographic ray parallel to the plane", false, true, false, {1, 0, 0, 0}},
      {"zero-length axis", true, true, true, {0, 0, 0, 0}},
      {"orthographic camera without a screen size", false, false, false, {0, 0, 1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneCamera camera;
    if (c.perspective) MakePerspective(camera);
    else if (c.sized) MakeOrthographic(camera);
    else camera.camera_.perspective_.Set(false);
    Translator translator;
    translator.SetSceneCamera(&camera);
    const glm::vec3 press_view(0, 0, -3);
    if (c.axis_mode)
      translator.AxisTranslationBegin(press_view, glm::vec3(c.plane_or_axis), glm::vec3(0.0f));
    else
      translator.TranslationBegin(press_view, c.plane_or_axis, glm::vec3(0.0f));
    for (const Pixel& p : std::vector<Pixel>{{500, 300}, {300, 300}, {400, 300}}) {
      glm::vec3 delta(1.0f);
      translator.TranslationUpdate(p.x, p.y, delta);
      EXPECT_EQ(delta, glm::vec3(0.0f));
      EXPECT_EQ(translator.GetTotal(), glm::vec3(0.0f));
    }
  }
}

TEST(TranslatorTest, NoIntersectionKeepsTheDisplacementReached) {
  SceneCamera camera;
  MakePerspective(camera);
  Translator translator;
  translator.SetSceneCamera(&camera);
  // The plane y = 0.5, pressed at its point below the view axis's press pixel.
  translator.TranslationBegin(glm::vec3(0, 0.5f, -3), glm::vec4(0, 1, 0, -0.5f), glm::vec3(0.0f));
  glm::vec3 delta;
  translator.TranslationUpdate(450, 400, delta);
  const glm::vec3 reached = translator.GetTotal();
  ASSERT_TRUE(IsFinite(reached));
  ASSERT_GT(glm::length(reached), 0.0f);
  translator.TranslationUpdate(450, 300, delta);  // horizontal ray: no intersection
  EXPECT_EQ(delta, glm::vec3(0.0f));
  EXPECT_EQ(translator.GetTotal(), reached);
}

// ---------------------------------------------------------------------------------------------
// Rotator

class RotatorTest : public ::testing::Test {
 protected:
  RotatorTest() {
    MakeEvenPerspective(camera_);
    rotator_.SetSceneCamera(&camera_);
  }

  SceneCamera camera_;
  Rotator rotator_;
};

TEST_F(RotatorTest, NewRotatorDefaults) {
  EXPECT_FLOAT_EQ(rotator_.GetLinearFactor(), 0.001f);
  EXPECT_EQ(rotator_.GetFreeSpeed(), 1.0);
  rotator_.RotationBegin(glm::vec3(0, 0, -3), glm::vec3(0.0f), glm::vec3(0.0f));
  EXPECT_EQ(rotator_.GetFreeSpeed(), 0.5);
}

// The Y axis is seen upright through the centre of the screen; the press is at the origin, on
// screen at (400, 300).
TEST_F(RotatorTest, LinearModeTurnsByTheDistanceFromThePressLine) {
  const struct {
    std::vector<Pixel> path;
    double expected_total;
  } cases[] = {{{{500, 300}}, 36.0},
               {{{300, 300}}, -36.0},
               {{{400, 400}}, 0.0},
               {{{450, 300}, {480, 320}, {500, 350}}, 36.0},
               {{{500, 300}, {400, 300}}, 0.0},
               {{{350, 250}, {550, 100}, {250, 500}}, -54.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected_total);
    rotator_.RotationBegin(ToView(camera_, glm::vec3(0.0f)), glm::vec3(0, 1, 0), glm::vec3(0.0f));
    EXPECT_FALSE(rotator_.IsAngularMode());
    EXPECT_FALSE(rotator_.IsFreeMode());
    EXPECT_NEAR(RotateAndSum(rotator_, c.path, glm::vec3(0, 1, 0)), c.expected_total, 1e-4);
  }
}

TEST_F(RotatorTest, LinearFactorSetsTheRate) {
  rotator_.SetLinearFactor(0.002f);
  rotator_.RotationBegin(ToView(camera_, glm::vec3(0.0f)), glm::vec3(0, 1, 0), glm::vec3(0.0f));
  EXPECT_NEAR(RotateAndSum(rotator_, {{500, 300}}, glm::vec3(0, 1, 0)), 72.0, 1e-4);
}

// The Z axis points along the view direction; the centre (the origin) is on screen at
// (400, 300) and the mouse goes round it at a radius of 200 pixels, counter-clockwise.
TEST_F(RotatorTest, AngularModeFollowsTheMouseAroundTheCentre) {
  const struct {
    glm::vec3 axis;
    std::vector<Pixel> path;
    double expected_turn_towards_viewer;
  } cases[] = {
      {{0, 0, 1}, {{600, 300}, {541, 441}, {400, 500}}, 90.0},
      {{0, 0, 1}, {{400, 500}, {600, 300}}, 0.0},
      {{0, 0, 1}, {{600, 300}, {400, 500}, {200, 300}, {400, 100}, {600, 300}}, 360.0},
      {{0, 0, 1}, {{600, 300}, {400, 100}}, -90.0},
      // Pointing away from the viewer, the axis still turns the object with the mouse.
      {{0, 0, -1}, {{600, 300}, {541, 441}, {400, 500}}, 90.0},
      {{0, 0, -1}, {{600, 300}, {400, 100}, {200, 300}}, -180.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected_turn_towards_viewer * c.axis.z);
    // Pressed on the ring, right of the centre.
    rotator_.RotationBegin(ToView(camera_, glm::vec3(1, 0, 0)), c.axis, glm::vec3(0.0f));
    EXPECT_TRUE(rotator_.IsAngularMode());
    double previous_sum = 0.0;
    double sum = 0.0;
    for (const Pixel& p : c.path) {
      previous_sum = sum;
      sum += RotateAndSum(rotator_, {p}, c.axis);
      EXPECT_LE(std::abs(sum - previous_sum), 180.0);  // never a near-whole turn in one step
    }
    EXPECT_NEAR(sum * c.axis.z, c.expected_turn_towards_viewer, 1e-4);
  }
}

TEST_F(RotatorTest, FreeModeTurnsAboutTheAxisAcrossTheMotion) {
  const struct {
    Pixel to;
    glm::vec3 axis;
    double degrees;
  } cases[] = {{{410, 300}, {0, -10, 0}, -5.0},
               {{400, 310}, {10, 0, 0}, -5.0},
               {{397, 296}, {-4, 3, 0}, -2.5},
               {{400, 300}, {0, 0, 0}, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    rotator_.RotationBegin(glm::vec3(0, 0, -3), glm::vec3(0.0f), glm::vec3(0.0f));
    EXPECT_TRUE(rotator_.IsFreeMode());
    glm::vec3 axis;
    double degrees;
    rotator_.RotationUpdate(c.to.x, c.to.y, axis, degrees);
    EXPECT_TRUE(VectorsNear(axis, c.axis, 1e-5f));
    EXPECT_NEAR(degrees, c.degrees, 1e-6);
  }
}

TEST_F(RotatorTest, FreeModeStepsFromThePreviousMousePosition) {
  rotator_.RotationBegin(glm::vec3(0, 0, -3), glm::vec3(0.0f), glm::vec3(0.0f));
  glm::vec3 axis;
  double degrees;
  rotator_.RotationUpdate(410, 300, axis, degrees);
  rotator_.RotationUpdate(410, 304, axis, degrees);
  EXPECT_TRUE(VectorsNear(axis, {4, 0, 0}, 1e-5f));
  EXPECT_NEAR(degrees, -2.0, 1e-6);
}

// The axis across the motion lies in the view plane; an orbited camera turns it into the world.
TEST_F(RotatorTest, FreeModeAxisFollowsTheCameraOrientation) {
  camera_.Orbit(glm::vec3(0, 1, 0), 90.0);  // now looking along -x
  rotator_.RotationBegin(ToView(camera_, glm::vec3(0.0f)), glm::vec3(0.0f), glm::vec3(0.0f));
  glm::vec3 axis;
  double degrees;
  rotator_.RotationUpdate(400, 310, axis, degrees);
  EXPECT_TRUE(VectorsNear(axis, {0, 0, -10}, 1e-4f));
  EXPECT_NEAR(degrees, -5.0, 1e-6);
  rotator_.RotationUpdate(410, 310, axis, degrees);
  EXPECT_TRUE(VectorsNear(axis, {0, -10, 0}, 1e-4f));
}

TEST_F(RotatorTest, DegenerateGeometryGivesFiniteTurns) {
  const struct {
    const char* name;
    glm::vec3 press_view;
    glm::vec3 axis;
    glm::vec3 center;
  } cases[] = {
      {"centre at the camera", {0.3f, 0, -3}, {0, 0, 1}, {0, 0, 3}},
      {"press point in the camera plane, axis", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
      {"press point in the camera plane, free", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"axis along the line of sight to the press point", {0, 0, -3}, {0, 0, -1e-3f}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rotator_.RotationBegin(c.press_view, c.axis, c.center);
    for (const Pixel& p : std::vector<Pixel>{{410, 300}, {420, 330}, {300, 200}}) {
      glm::vec3 axis(0.0f);
      double degrees = 0.0;
      rotator_.RotationUpdate(p.x, p.y, axis, degrees);
      EXPECT_TRUE(std::isfinite(degrees));
      EXPECT_TRUE(IsFinite(axis));
    }
  }
}

TEST_F(RotatorTest, FreeModeWithoutAPressPositionStartsAtTheFirstMove) {
  rotator_.RotationBegin(glm::vec3(1, 0, 0), glm::vec3(0.0f), glm::vec3(0.0f));
  glm::vec3 axis;
  double degrees;
  rotator_.RotationUpdate(410, 300, axis, degrees);
  EXPECT_EQ(degrees, 0.0);
  rotator_.RotationUpdate(420, 300, axis, degrees);
  EXPECT_TRUE(VectorsNear(axis, {0, -10, 0}, 1e-5f));
  EXPECT_NEAR(degrees, -5.0, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Scaler

// The press point is the origin, on screen at x = 400.
TEST(ScalerTest, UniformScaleGrowsLinearlyRightAndShrinksLeft) {
  const struct {
    Pixel at;
    float factor;
  } cases[] = {{{450, 300}, 1.5f},  {{350, 300}, 1.0f / 1.5f}, {{400, 300}, 1.0f},
               {{500, 300}, 2.0f},  {{300, 300}, 0.5f},        {{401, 10}, 1.01f},
               {{450, 590}, 1.5f},  {{0, 300}, 0.2f}};
  SceneCamera camera;
  MakeEvenPerspective(camera);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x);
    Scaler scaler;
    scaler.SetSceneCamera(&camera);
    scaler.ScaleBegin(ToView(camera, glm::vec3(0.0f)), glm::vec3(0.0f), glm::vec3(2, 3, 4));
    EXPECT_TRUE(scaler.IsUniform());
    EXPECT_EQ(scaler.GetStartScale(), glm::vec3(2, 3, 4));
    EXPECT_NEAR(ScaleAt(scaler, c.at).x, c.factor, 1e-5f);
  }
}

TEST(ScalerTest, FactorIsRelativeToThePressNotToThePreviousUpdate) {
  SceneCamera camera;
  MakeEvenPerspective(camera);
  Scaler scaler;
  scaler.SetSceneCamera(&camera);
  scaler.ScaleBegin(ToView(camera, glm::vec3(0.0f)), glm::vec3(0.0f), glm::vec3(1.0f));
  ScaleAt(scaler, {450, 300});
  ScaleAt(scaler, {350, 300});
  EXPECT_NEAR(ScaleAt(scaler, {450, 300}).x, 1.5f, 1e-5f);
  EXPECT_NEAR(ScaleAt(scaler, {450, 300}).x, 1.5f, 1e-5f);
}

// Orthographic, 0.01 units per pixel: the press at pixel (500, 300) is the world point
// (1, 0, -3), one unit right of the reference point (0, 0, -3) on the X axis.
class AxisScalerTest : public ::testing::Test {
 protected:
  AxisScalerTest() {
    MakeOrthographic(camera_);
    scaler_.SetSceneCamera(&camera_);
  }

  void BeginX(glm::vec3 center = glm::vec3(0, 0.5f, -3)) {
    scaler_.AxisScaleBegin(ToView(camera_, {1, 0, -3}), center, {1, 0, 0}, glm::vec3(1.0f));
  }

  SceneCamera camera_;
  Scaler scaler_;
};

TEST_F(AxisScalerTest, FactorIsTheRatioOfDistancesFromTheReference) {
  const struct {
    Pixel at;
    float factor;
  } cases[] = {{{600, 300}, 2.0f}, {{450, 300}, 0.5f}, {{700, 300}, 3.0f},
               {{600, 350}, 2.0f}, {{500, 100}, 1.0f},
               // past the reference point the object grows again
               {{300, 300}, 1.0f}, {{200, 300}, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x);
    BeginX();
    EXPECT_FALSE(scaler_.IsUniform());
    // The centre projected onto the axis line through the press point.
    EXPECT_TRUE(VectorsNear(scaler_.GetReferencePoint(), {0, 0, -3}, 1e-6f));
    EXPECT_NEAR(ScaleAt(scaler_, c.at).x, c.factor, 1e-4f);
  }
}

TEST_F(AxisScalerTest, FactorIsRelativeToThePress) {
  BeginX();
  ScaleAt(scaler_, {700, 300});
  ScaleAt(scaler_, {650, 300});
  EXPECT_NEAR(ScaleAt(scaler_, {600, 300}).x, 2.0f, 1e-4f);
}

TEST_F(AxisScalerTest, PlaneScaleMeasuresTheDistanceInThePlane) {
  scaler_.PlaneScaleBegin(ToView(camera_, {1, 0, -3}), {0, 0, -3}, {0, 0, 1, 3}, glm::vec3(1.0f));
  EXPECT_FALSE(scaler_.IsUniform());
  EXPECT_EQ(scaler_.GetReferencePoint(), glm::vec3(0, 0, -3));
  EXPECT_NEAR(ScaleAt(scaler_, {500, 400}).x, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(ScaleAt(scaler_, {400, 300}).x, 0.0f, 1e-4f);
}

TEST_F(AxisScalerTest, DegenerateDragsGiveAUnitFactor) {
  const struct {
    const char* name;
    glm::vec3 center;
    glm::vec3 axis;
  } cases[] = {{"press point at the reference", {1, 0.5f, -3}, {1, 0, 0}},
               {"axis along the view ray", {0, 0, -3}, {0, 0, 1}},
               {"zero-length axis", {0, 0, -3}, {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scaler_.AxisScaleBegin(ToView(camera_, {1, 0, -3}), c.center, c.axis, glm::vec3(1.0f));
    for (const Pixel& p : std::vector<Pixel>{{600, 300}, {500, 300}, {450, 320}}) {
      EXPECT_EQ(ScaleAt(scaler_, p), glm::vec3(1.0f));
    }
  }
}

TEST(ScalerTest, UniformScaleWithoutAScreenPositionGivesAUnitFactor) {
  SceneCamera camera;
  MakeEvenPerspective(camera);
  Scaler scaler;
  scaler.SetSceneCamera(&camera);
  // A point in the camera's own plane has no screen position.
  scaler.ScaleBegin(glm::vec3(1, 0, 0), glm::vec3(0.0f), glm::vec3(1.0f));
  EXPECT_EQ(ScaleAt(scaler, {100, 300}), glm::vec3(1.0f));
  EXPECT_EQ(ScaleAt(scaler, {700, 300}), glm::vec3(1.0f));
}

}  // namespace
