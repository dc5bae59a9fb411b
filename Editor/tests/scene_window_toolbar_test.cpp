/*
 * Checks the view's toolbar and its camera menus against the navigation camera and renderer they
 * drive. The ortho presets, perspective, shading and display switches are checked, as is "New
 * View". So is the "Scene Camera" menu as scene cameras are created, renamed and deleted. Helpers
 * find toolbar actions by their text, list the camera menu's entries in sorted order, and take the
 * navigation camera's world view direction from its transform. Each test starts from the fixture's
 * shown view with its perspective camera 10 units up z.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include "glm_near.h"
#include "scene/components/camera.h"
#include "opengl/gl_renderer.h"
#include "scene_view_fixture.h"
#include "widgets/menu_tool_button.h"

namespace {

using SceneWindowToolbarTest = SceneViewTest;

// The direction the navigation camera looks along, in world space.
glm::vec3 Forward(const SceneCamera& camera) {
  // Column 2 of the camera's world transform is its local z axis, and the camera looks down local
  // -z, so this negates it and normalises. An unrotated camera gives (0, 0, -1).
  return glm::normalize(-glm::vec3(camera.GetTransform()[2]));
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  // Each comparison uses a tolerance of 1e-5.
  EXPECT_TRUE(VectorsNear(actual, expected, 1e-5f));
}

// The action of the view's toolbar (buttons and menus) with that text; with
// `checkable`, only a switch (the camera button's face can carry the same text).
QAction* ToolbarAction(SceneWindow& view, const QString& text, bool checkable = false) {
  // Stays null when no action matches, so callers must check the result before use.
  QAction* found = nullptr;
  for (QAction* action : view.GetToolbar()->findChildren<QAction*>()) {
    // A submenu's own action carries the menu title and would otherwise match a leaf action of the
    // same name.
    if (action->text() != text || action->menu() != nullptr) continue;  // not a submenu
    if (checkable && !action->isCheckable()) continue;
    // A second match fails the test but still replaces the first, so the later action is returned.
    EXPECT_EQ(found, nullptr) << "two actions " << text.toStdString();
    found = action;
  }
  return found;
}

// The texts of the "Scene Camera" menu's entries.
QStringList CameraEntries(SceneWindow& view) {
  QStringList texts;
  for (QAction* action : view.GetSceneCameraMenu()->actions()) texts << action->text();
  // Sorting makes comparisons independent of the order in which entries were added to the menu.
  texts.sort();
  return texts;
}

// Pairs a preset's setter with the pivot rotation it must produce, in degrees, and the world
// direction the camera then looks along.
struct OrthoPreset {
  const char* name;
  void (*apply)(SceneWindow&);
  glm::vec3 rotation;
  glm::vec3 forward;
};

TEST_F(SceneWindowToolbarTest, OrthoPresetsLookAlongTheWorldAxesAndKeepThePivot) {
  // For Y, -90 degrees about x turns the default -z view into -y. For Z, 180 degrees about y turns
  // it into +z.
  const OrthoPreset presets[] = {
      {"X", [](SceneWindow& view) { view.SetOrthoX(); }, {0.0f, 90.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
      {"Y", [](SceneWindow& view) { view.SetOrthoY(); }, {-90.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {"Z", [](SceneWindow& view) { view.SetOrthoZ(); }, {0.0f, 180.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
  };
  const glm::vec3 pivot(1.0f, 2.0f, -3.0f);
  for (const OrthoPreset& preset : presets) {
    SCOPED_TRACE(preset.name);
    SceneObject* shot = scene_->CreateCamera(std::string("Shot ") + preset.name);
    // Each preset starts from a render camera and a perspective projection, so it must clear both
    // rather than leave them as the previous preset set them.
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
  // A perspective projection takes w from -z, which leaves 0 in this corner.
  EXPECT_EQ(NavCamera().camera_.projection_[3][3], 0.0f);
}

TEST_F(SceneWindowToolbarTest, OrthographicViewIgnoresOrbitsButStillPans) {
  MakeSphere("Ball", glm::vec3(0.0f));
  view_->SetOrthoY();
  Paint();
  const glm::vec3 rotation = NavCamera().pivot_.rotation_.Get();
  const glm::vec3 pivot = NavCamera().pivot_.translation_.Get();

  const QPoint start(5, 5);  // background
  // With Alt, a left drag is navigation. In an orthographic view it must leave the pivot rotation
  // as it was.
  Press(start, Qt::LeftButton, Qt::AltModifier);
  Move(QPoint(40, 30), Qt::LeftButton, Qt::AltModifier);
  Release(QPoint(40, 30), Qt::LeftButton, Qt::AltModifier);
  ExpectNear(NavCamera().pivot_.rotation_.Get(), rotation);

  // A plain right drag on the background pans the pivot.
  Press(start, Qt::RightButton);
  Move(QPoint(45, 5), Qt::RightButton);
  Release(QPoint(45, 5), Qt::RightButton);
  const glm::vec3 moved = NavCamera().pivot_.translation_.Get() - pivot;
  // Looking down -y: a horizontal drag moves the pivot across the view, in the XZ plane.
  EXPECT_GT(glm::length(moved), 0.01f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
}

TEST_F(SceneWindowToolbarTest, ToolbarSitsAboveTheViewAndStartsShadedAndPerspective) {
  // The cast holds because the fixture built the container's layout as a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(container_->layout());
  // The toolbar is item 0: the view put it in the layout passed to its constructor before the
  // fixture added the view itself.
  EXPECT_EQ(layout->itemAt(0)->widget(), view_->GetToolbar());
  EXPECT_EQ(view_->GetToolbar()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  ASSERT_NE(view_->GetCameraButton(), nullptr);
  EXPECT_EQ(view_->GetCameraButton()->defaultAction()->text(), "Perspective");
  QAction* shaded = ToolbarAction(*view_, "Shaded");
  ASSERT_NE(shaded, nullptr);
  EXPECT_TRUE(shaded->isChecked());
  QStringList camera_menu;
  // Unlike CameraEntries, this keeps menu order, so the order of the entries is checked too.
  for (QAction* action : view_->GetCameraButton()->menu()->actions()) camera_menu << action->text();
  EXPECT_EQ(camera_menu, QStringList({"Orthographic X", "Orthographic Y", "Orthographic Z",
                                      "Perspective", "Scene Camera"}));
}

TEST_F(SceneWindowToolbarTest, ShadingAndDisplayActionsSetTheRenderer) {
  const struct {
    const char* text;
    int mode;
  } shadings[] = {{"Wireframe", 1}, {"Points", 2}, {"Shaded", 0}};
  for (const auto& shading : shadings) {
    SCOPED_TRACE(shading.text);
    QAction* action = ToolbarAction(*view_, shading.text);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(view_->GetRenderer().render_mode_, shading.mode);
    EXPECT_TRUE(action->isChecked());
  }

  const struct {
    const char* text;
    bool Renderer::*flag;
  } switches[] = {{"Lights", &Renderer::show_lights_},
                  {"Camera", &Renderer::show_cameras_},
                  {"Colliders", &Renderer::show_colliders_}};
  GLRenderer& renderer = view_->GetRenderer();
  for (const auto& entry : switches) {
    SCOPED_TRACE(entry.text);
    // Asking for a switch skips any other action with the text "Camera".
    QAction* action = ToolbarAction(*view_, entry.text, true);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isChecked());
    // Every switch starts on. Two triggers turn it off and back on, so the renderer is left as it
    // was found.
    action->trigger();
    EXPECT_FALSE(renderer.*entry.flag);
    action->trigger();
    EXPECT_TRUE(renderer.*entry.flag);
  }
}

TEST_F(SceneWindowToolbarTest, OrthoActionsAreShownOnTheCameraButton) {
  const char* const texts[] = {"Orthographic X", "Orthographic Y", "Orthographic Z"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    QAction* action = ToolbarAction(*view_, text);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_FALSE(NavCamera().IsPerspective());
    EXPECT_EQ(view_->GetCameraButton()->defaultAction(), action);

    // A view handed this camera shows the same preset.
    SceneCamera copy(NavCamera());
    // A copy handed in through SetScene shows whether the button follows the camera's own state
    // rather than the last triggered action.
    view_->SetScene(*scene_, &copy);
    EXPECT_EQ(view_->GetCameraButton()->defaultAction(), action);
  }
  // Returns the shared navigation camera to perspective after the three orthographic presets.
  ToolbarAction(*view_, "Perspective")->trigger();
  EXPECT_TRUE(NavCamera().IsPerspective());
  EXPECT_EQ(view_->GetCameraButton()->defaultAction()->text(), "Perspective");
}

TEST_F(SceneWindowToolbarTest, NewViewEmitsTheViewsOwnCamera) {
  std::vector<SceneCamera*> requested;
  QObject::connect(view_, &SceneWindow::TearoffRequested,
                   [&requested](SceneCamera* camera) { requested.push_back(camera); });
  QAction* action = ToolbarAction(*view_, "New View");
  ASSERT_NE(action, nullptr);
  action->trigger();
  // Exactly one request is expected, and it must carry the view's own camera pointer, not a new
  // camera.
  EXPECT_EQ(requested, std::vector<SceneCamera*>({view_->GetSceneCamera()}));
}

TEST_F(SceneWindowToolbarTest, PickingACameraEntryLooksThroughItInBold) {
  SceneObject* shot = scene_->CreateCamera("Shot");
  // The entry exists as soon as the camera object is created, without any paint.
  QAction* entry = view_->GetCameraAction(shot);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(CameraEntries(*view_), QStringList({"Shot"}));

  entry->trigger();
  EXPECT_EQ(view_->GetRenderCamera(), shot);
  // The menu's default action is the entry the test name calls bold.
  EXPECT_EQ(view_->GetSceneCameraMenu()->defaultAction(), entry);
  EXPECT_EQ(view_->GetCameraButton()->defaultAction(), entry);

  ToolbarAction(*view_, "Perspective")->trigger();
  EXPECT_EQ(view_->GetRenderCamera(), nullptr);
  EXPECT_EQ(view_->GetSceneCameraMenu()->defaultAction(), nullptr);
}

TEST_F(SceneWindowToolbarTest, RenamingACameraRenamesItsEntryInEveryView) {
  QWidget other_container;
  auto* other_layout = new QVBoxLayout(&other_container);
  auto* other = new SceneWindow(*other_layout, &other_container);
  other_layout->addWidget(other);
  other->setFixedSize(kWidth, kHeight);
  SceneObject* early = scene_->CreateCamera("Early");
  // The second view is given the scene after "Early" and before "Late". Its menu must list cameras
  // that already exist and cameras created later.
  other->SetScene(*scene_, nullptr);
  SceneObject* late = scene_->CreateCamera("Late");
  for (SceneWindow* view : {view_, other}) {
    EXPECT_EQ(CameraEntries(*view), QStringList({"Early", "Late"}));
  }

  early->SetName("Renamed");
  late->SetName("Later");
  for (SceneWindow* view : {view_, other}) {
    EXPECT_EQ(CameraEntries(*view), QStringList({"Later", "Renamed"}));
    EXPECT_EQ(view->GetCameraAction(early)->text(), "Renamed");
  }

  // Handing the same scene again lists each camera once and still follows the names.
  view_->SetScene(*scene_, nullptr);
  EXPECT_EQ(CameraEntries(*view_), QStringList({"Later", "Renamed"}));
  early->SetName("Again");
  EXPECT_EQ(view_->GetCameraAction(early)->text(), "Again");
  // Makes the fixture view's context current again before the second view is destroyed at the end
  // of scope.
  view_->makeCurrent();
}

TEST_F(SceneWindowToolbarTest, DeletingTheRenderCameraFallsBackToTheViewsCamera) {
  SceneObject* shot = scene_->CreateCamera("Shot");
  SceneObject* other = scene_->CreateCamera("Other");
  // The orthographic Y preset is set before looking through "Shot", and the button must return to
  // it once "Shot" is gone.
  view_->SetOrthoY();
  view_->GetCameraAction(shot)->trigger();
  ASSERT_EQ(view_->GetRenderCamera(), shot);

  const uint64_t uid = shot->GetUID();
  // Deleting the camera being looked through must drop the render camera, its menu entry and the
  // menu's default action.
  scene_->DeleteSceneObject(uid);
  EXPECT_EQ(view_->GetRenderCamera(), nullptr);
  EXPECT_EQ(view_->GetCameraAction(shot), nullptr);
  EXPECT_EQ(CameraEntries(*view_), QStringList({"Other"}));
  EXPECT_EQ(view_->GetSceneCameraMenu()->defaultAction(), nullptr);
  // The button names the camera now in use.
  EXPECT_EQ(view_->GetCameraButton()->defaultAction()->text(), "Orthographic Y");
  Paint();

  // A camera object that lost its Camera first still takes its entry with it.
  other->RemoveComponent(ComponentType::Camera);
  scene_->DeleteSceneObject(other->GetUID());
  EXPECT_TRUE(CameraEntries(*view_).isEmpty());
}

TEST_F(SceneWindowToolbarTest, AViewWithoutACameraStartsPerspectiveNearlyDownMinusZ) {
  scene_->CreateCamera("Existing");
  // An orthographic preset before SetScene shows that a view given no camera starts over in
  // perspective.
  view_->SetOrthoX();
  view_->SetScene(*scene_, nullptr);
  EXPECT_TRUE(NavCamera().IsPerspective());
  EXPECT_EQ(view_->GetCameraButton()->defaultAction()->text(), "Perspective");
  EXPECT_EQ(CameraEntries(*view_), QStringList({"Existing"}));
  const glm::vec3 forward = Forward(NavCamera());
  // cos(1 degree) is about 0.99985, so the view direction must lie within 1 degree of -z.
  EXPECT_GT(-forward.z, std::cos(glm::radians(1.0f)));
}

}  // namespace
