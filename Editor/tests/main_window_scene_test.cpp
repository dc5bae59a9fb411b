/*
 * Drives scene content through one shared main window: the default scene, the creation actions
 * with their name counters and parenting, the mouse-mode actions, the grid setting, the Filter
 * Selected action, the timing a new scene takes from the animation panel, and a scene handed over
 * and destroyed before the next one exists. Most tests begin with NewScene, so earlier tests'
 * objects and selection do not leak in. Tests that change window-wide state (mouse mode, grid) end
 * by restoring it for the tests after them.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hierarchy/q_object_widget_item.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "opengl/glsl_shader_factory.h"
#include "properties/color_property.h"
#include "scene/components/directional_light.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/mouse_mode.h"
#include "scenewindow/scene_window.h"

namespace {

// One main window for the suite: building one compiles every built-in
// program, and each test leaves it usable for the next.
class MainWindowScene : public MainWindowSuiteTest {
 protected:
  // Names of the root's direct children in order; internal objects such as the grid are left out
  // unless include_internal is set.
  static std::vector<std::string> RootChildren(bool include_internal) {
    std::vector<std::string> names;
    for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
      if (include_internal || !child->IsInternal()) names.push_back(child->GetName());
    }
    return names;
  }

  static void Trigger(const char* action) { window_->GetActions()[action]->trigger(); }
};

TEST_F(MainWindowScene, DefaultSceneHoldsSphereTwoLightsAndTheGrid) {
  window_->NewScene();
  Scene* scene = window_->GetScene();
  EXPECT_EQ(scene->GetName(), "Untitled Scene");
  // The grid is a root child too, but internal, so it is absent here and checked through GetGrid
  // instead.
  EXPECT_EQ(RootChildren(false), (std::vector<std::string>{"Sphere", "Key Light", "Fill Light"}));
  SceneObject* grid = window_->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->IsInternal());
  EXPECT_TRUE(grid->IsHidden());
  EXPECT_TRUE(grid->IsEnabled());

  SceneObject* key = nullptr;
  SceneObject* fill = nullptr;
  for (SceneObject* child : scene->GetSceneRoot()->GetChildren()) {
    if (child->GetName() == "Key Light") key = child;
    if (child->GetName() == "Fill Light") fill = child;
  }
  ASSERT_TRUE(key != nullptr && fill != nullptr);
  // 1.4142135 is the square root of 2, so the key light sits at distance 2 from the origin, 45
  // degrees up in the Y-Z plane; the fill light mirrors it below and behind.
  const glm::vec3 key_position = key->GetTransform()->translation_.Get();
  EXPECT_NEAR(key_position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(key_position.y, 1.4142135f, 1e-5f);
  EXPECT_NEAR(key_position.z, 1.4142135f, 1e-5f);
  const glm::vec3 fill_position = fill->GetTransform()->translation_.Get();
  EXPECT_NEAR(fill_position.y, -1.4142135f, 1e-5f);
  EXPECT_NEAR(fill_position.z, -1.4142135f, 1e-5f);
  auto* light = fill->GetComponent<DirectionalLight>(ComponentType::Light);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->diffuse_.Get(), glm::vec4(0.3f, 0, 0, 1));
}

// Counters live for the whole run, so the test reads where they stand.
TEST_F(MainWindowScene, CreationCountersArePerActionAndSurviveNewScene) {
  // Each creation action selects the object it made, so the selection's name is the created
  // object's name.
  auto created = [] { return window_->GetHierarchy().GetSelectedSceneObject()->GetName(); };
  // rfind with position 0 acts as a starts-with test; the rest is parsed, so "Cube 3" with prefix
  // "Cube " gives 3.
  auto number = [](const std::string& name, const std::string& prefix) {
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    return std::stoi(name.substr(prefix.size()));
  };
  window_->NewScene();
  Trigger("Cube");
  // The counter's value depends on cubes made by earlier tests, so only differences are checked;
  // the Mesh action between does not move the Cube counter.
  const int first = number(created(), "Cube ");
  window_->NewScene();  // nothing selected: the next objects stay under the root
  Trigger("Cube");
  EXPECT_EQ(number(created(), "Cube "), first + 1);
  Trigger("Mesh");
  const std::string mesh = created();
  EXPECT_EQ(mesh.rfind("Mesh ", 0), 0u) << mesh;
  window_->NewScene();
  Trigger("Cube");
  EXPECT_EQ(number(created(), "Cube "), first + 2);
}

TEST_F(MainWindowScene, CreatedObjectBecomesAChildOfTheSelection) {
  window_->NewScene();
  Trigger("Create Empty");
  SceneObject* parent = window_->GetHierarchy().GetSelectedSceneObject();
  ASSERT_NE(parent, nullptr);
  // The first empty is still selected, so the second is created under it.
  Trigger("Create Empty");
  SceneObject* child = window_->GetHierarchy().GetSelectedSceneObject();
  ASSERT_NE(child, nullptr);
  EXPECT_NE(child, parent);
  EXPECT_EQ(child->GetParent(), parent);
  EXPECT_EQ(window_->GetSelectedObject(), child);
}

TEST_F(MainWindowScene, ModeActionsToggleBackToSelect) {
  Trigger("Translate");
  EXPECT_EQ(window_->GetSceneWindows().front()->GetMouseMode(), MouseMode::Translate);
  // Triggering the active mode's action again falls back to Select and checks the Select action.
  Trigger("Translate");
  EXPECT_EQ(window_->GetSceneWindows().front()->GetMouseMode(), MouseMode::Select);
  EXPECT_TRUE(window_->GetActions()["Select"]->isChecked());
  Trigger("Translate");
  Trigger("Scale");
  for (SceneWindow* view : window_->GetSceneWindows()) EXPECT_EQ(view->GetMouseMode(), MouseMode::Scale);
  // Restores Select for the tests that follow on the shared window.
  Trigger("Select");
}

TEST_F(MainWindowScene, ShowGridSeedsEveryLaterScene) {
  window_->NewScene();
  QAction* grid = window_->GetActions()["Show Grid"];
  // Unchecking takes effect on the current grid at once, and NewScene seeds the new grid from the
  // action's state; checking it again restores the default for later tests.
  grid->setChecked(false);
  EXPECT_FALSE(window_->GetGrid()->IsEnabled());
  window_->NewScene();
  EXPECT_FALSE(window_->GetGrid()->IsEnabled());
  grid->setChecked(true);
  EXPECT_TRUE(window_->GetGrid()->IsEnabled());
}

TEST_F(MainWindowScene, FilterSelectedFollowsTheSelectedGeometry) {
  window_->NewScene();
  QAction* filter = window_->GetActions()["Filter Selected"];
  // Enabled only while selected geometry exists: off with nothing selected and for a light.
  EXPECT_FALSE(filter->isEnabled());
  Trigger("Cube");
  EXPECT_TRUE(filter->isEnabled());
  Trigger("Point Light");
  EXPECT_FALSE(filter->isEnabled());
  // Deleting the selected object leaves nothing selected behind.
  Trigger("Cube");
  SceneObject* cube = window_->GetSelectedObject();
  ASSERT_NE(cube, nullptr);
  window_->GetScene()->DeleteSceneObject(cube->GetUID());
  EXPECT_EQ(window_->GetSelectedObject(), nullptr);
  EXPECT_FALSE(filter->isEnabled());
}

TEST_F(MainWindowScene, NewSceneCarriesThePanelsTiming) {
  // NewScene takes FPS and length from the panel rather than defaults, and the new scene has no
  // file path.
  window_->GetAnimationWidget().SetFPS(24);
  window_->GetAnimationWidget().SetAnimationLength(7);
  window_->NewScene();
  EXPECT_EQ(window_->GetScene()->GetFPS(), 24);
  EXPECT_EQ(window_->GetScene()->GetAnimationLength(), 7);
  EXPECT_TRUE(window_->GetScenePath().empty());
}

// A shown scene may die before the next one exists, and a scene may be handed
// over while the previous one still lives: the hand-over depends on neither
// order. ASan reports any touch of the destroyed scene.
TEST_F(MainWindowScene, ShownSceneDestroyedBeforeTheNextExists) {
  // The scene's order of events: SetScene while the window's own scene still lives, then
  // destruction with no replacement, then NewScene.
  GLSLShaderFactory factory;
  auto own = std::make_unique<Scene>("Own", factory);
  SceneObject* ball = own->CreateSphere("Ball");
  SceneObject* camera = own->CreateCamera("Cam");
  // The scene manager's scene is still alive while this one takes over.
  window_->SetScene(*own);
  window_->GetHierarchy().SelectObject(*ball);
  ASSERT_EQ(window_->GetSelectedObject(), ball);
  // View 1 gets a camera action for the scene's camera, and triggering it makes that camera the
  // view's render camera.
  SceneWindow* view = window_->GetSceneWindows()[1];
  ASSERT_NE(view->GetCameraAction(camera), nullptr);
  view->GetCameraAction(camera)->trigger();
  ASSERT_EQ(view->GetRenderCamera(), camera);

  own.reset();  // without notices, and nothing has replaced it yet
  window_->NewScene();

  Scene* next = window_->GetScene();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetName(), "Untitled Scene");
  EXPECT_EQ(RootChildren(false), (std::vector<std::string>{"Sphere", "Key Light", "Fill Light"}));
  EXPECT_EQ(window_->GetSelectedObject(), nullptr);
  for (SceneWindow* each : window_->GetSceneWindows()) {
    EXPECT_EQ(each->GetScene(), next);
    EXPECT_EQ(each->GetRenderCamera(), nullptr);
    // Rendering each view uses its scene and camera, so a stale reference to the freed scene would
    // show up here.
    each->grabFramebuffer();
  }

  // The new scene is followed as usual: selection, editing and deletion.
  SceneObject* sphere = nullptr;
  for (SceneObject* child : next->GetSceneRoot()->GetChildren())
    if (child->GetName() == "Sphere") sphere = child;
  ASSERT_NE(sphere, nullptr);
  window_->GetHierarchy().SelectObject(*sphere);
  EXPECT_EQ(window_->GetSelectedObject(), sphere);
  QObjectWidgetItem* item = window_->GetHierarchy().GetItem(sphere->GetUID());
  ASSERT_NE(item, nullptr);
  // The hierarchy item follows renames of the object it shows.
  sphere->SetName("Renamed");
  EXPECT_EQ(item->text(0), "Renamed");
  Trigger("Sphere");
  // The Sphere action, like the others, creates under the selected object.
  EXPECT_EQ(window_->GetHierarchy().GetSelectedSceneObject()->GetParent(), sphere);
  const uint64_t sphere_id = sphere->GetUID();
  // Deleting the selected object clears the selection and removes its hierarchy item.
  next->DeleteSceneObject(sphere_id);
  EXPECT_EQ(window_->GetSelectedObject(), nullptr);
  EXPECT_EQ(window_->GetHierarchy().GetItem(sphere_id), nullptr);
}

}  // namespace
