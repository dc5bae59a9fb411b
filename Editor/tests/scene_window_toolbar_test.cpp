#include <gtest/gtest.h>

#include <QSignalSpy>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "scene/components/camera.h"
#include "scene_view_fixture.h"

namespace {

using SceneWindowToolbarTest = SceneViewTest;

// The direction the navigation camera looks along, in world space.
glm::vec3 Forward(const SceneCamera& camera) {
  return glm::normalize(-glm::vec3(camera.GetTransform()[2]));
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

struct OrthoPreset {
  const char* name;
  void (*apply)(SceneWindow&);
  glm::vec3 rotation;
  glm::vec3 forward;
};

TEST_F(SceneWindowToolbarTest, OrthoPresetsLookAlongTheWorldAxesAndKeepThePivot) {
  const OrthoPreset presets[] = {
      {"X", [](SceneWindow& view) { view.SetOrthoX(); }, {0.0f, 90.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
      {"Y", [](SceneWindow& view) { view.SetOrthoY(); }, {-90.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {"Z", [](SceneWindow& view) { view.SetOrthoZ(); }, {0.0f, 180.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
  };
  const glm::vec3 pivot(1.0f, 2.0f, -3.0f);
  for (const OrthoPreset& preset : presets) {
    SCOPED_TRACE(preset.name);
    SceneObject* shot = scene_->CreateCamera(std::string("Shot ") + preset.name);
    view_->SetRenderCam(shot);
    NavCamera().camera_.perspective_.Set(true);
    NavCamera().pivot_.translation_.Set(pivot);
    preset.apply(*view_);
    EXPECT_EQ(view_->GetRenderCamera(), nullptr);
    EXPECT_FALSE(NavCamera().IsPerspective());
    ExpectNear(NavCamera().pivot_.rotation_.Get(), preset.rotation);
    ExpectNear(NavCamera().pivot_.translation_.Get(), pivot);
    ExpectNear(Forward(NavCamera()), preset.forward);
    // An orthographic projection keeps w at 1.
    EXPECT_EQ(NavCamera().camera_.projection_[3][3], 1.0f);
  }

  view_->SetRenderCam(scene_->CreateCamera("Shot"));
  view_->SetPerspective();
  EXPECT_EQ(view_->GetRenderCamera(), nullptr);
  EXPECT_TRUE(NavCamera().IsPerspective());
  EXPECT_EQ(NavCamera().camera_.projection_[3][3], 0.0f);
}

TEST_F(SceneWindowToolbarTest, OrthographicViewIgnoresOrbitsButStillPans) {
  MakeSphere("Ball", glm::vec3(0.0f));
  view_->SetOrthoY();
  Paint();
  const glm::vec3 rotation = NavCamera().pivot_.rotation_.Get();
  const glm::vec3 pivot = NavCamera().pivot_.translation_.Get();

  const QPoint start(5, 5);  // background
  Press(start, Qt::LeftButton, Qt::AltModifier);
  Move(QPoint(40, 30), Qt::LeftButton, Qt::AltModifier);
  Release(QPoint(40, 30), Qt::LeftButton, Qt::AltModifier);
  ExpectNear(NavCamera().pivot_.rotation_.Get(), rotation);

  Press(start, Qt::RightButton);
  Move(QPoint(45, 5), Qt::RightButton);
  Release(QPoint(45, 5), Qt::RightButton);
  const glm::vec3 moved = NavCamera().pivot_.translation_.Get() - pivot;
  // Looking down -y: a horizontal drag moves the pivot across the view, in the XZ plane.
  EXPECT_GT(glm::length(moved), 0.01f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
}

}  // namespace
