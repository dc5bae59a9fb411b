// The main window's actions, toolbar and menus, and the handlers that create
// scene objects and switch the manipulation mode.
#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "mainwindow/main_window.h"
#include "mainwindow/ui_main_window.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/mouse_mode.h"
#include "scenewindow/scene_window.h"
#include "widgets/menu_tool_button.h"

// The QIcon::fromTheme lookups here and in CreateManipulatorActions use the theme named on this
// line, so it has to be set before them. Each row becomes an action registered under its text,
// added to the window and run through RunCommand.
void MainWindow::CreateFileActions() {
  QIcon::setThemeName("FatCow");
  struct FileAction {
    const char* text;
    const char* icon;
    QKeySequence shortcut;
    const char* tooltip;
    void (MainWindow::*handler)();
  };
  const FileAction file_actions[] = {
      {"New Scene", "picture_add", QKeySequence::New, "Create a new scene", &MainWindow::NewScene},
      {"Open Scene", "folder", QKeySequence::Open, "Open an existing scene", &MainWindow::OpenScene},
      {"Save Scene", "diskette", QKeySequence::Save, nullptr, &MainWindow::SaveScene},
      {"Save Scene As", "diskette", QKeySequence::SaveAs, nullptr, &MainWindow::SaveSceneAs},
      {"Save Movie Frames", "camera-video", QKeySequence(), nullptr, &MainWindow::SaveMovieFrames},
  };
  for (const FileAction& a : file_actions) {
    QAction* action = action_manager_.CreateAction(a.text);
    action->setIcon(QIcon::fromTheme(a.icon));
    // An empty sequence, as for Save Movie Frames, leaves the action without a shortcut.
    if (!a.shortcut.isEmpty()) action->setShortcut(a.shortcut);
    // A null tooltip leaves Qt's default, which shows the action's text.
    if (a.tooltip != nullptr) action->setToolTip(tr(a.tooltip));
    // Adding the action to the window lets its shortcut work even when no menu or toolbar that
    // holds it is open.
    addAction(action);
    ConnectCommand(action, a.handler);
  }
}

// The handler is called on this window inside RunCommand, so an error it logs without showing a
// failure still reaches the status bar. The checked flag that triggered passes is dropped.
void MainWindow::ConnectCommand(QAction* action, void (MainWindow::*handler)()) {
  connect(action, &QAction::triggered, this,
          [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void MainWindow::CreateViewActions() {
  QAction* split = action_manager_.CreateAction("Split-Screen");
  split->setShortcut(QKeySequence(Qt::Key_Space));
  split->setCheckable(true);
  addAction(split);
  // toggled fires on setChecked as well as on user clicks, so any code that changes this action's
  // check state also shows or hides the split.
  connect(split, &QAction::toggled, this, [this](bool checked) {
    RunCommand([this, checked] {
      if (checked) {
        ShowSplit();
      } else {
        HideSplit();
      }
    });
  });

  QAction* normals = action_manager_.CreateAction("Show Normals");
  normals->setCheckable(true);
  // Unlike the commands, the view toggles call the views directly, without RunCommand.
  connect(normals, &QAction::toggled, this, [this](bool checked) {
    for (SceneWindow* view : scene_windows_) view->ShowNormals(checked);
  });

  QAction* grid = action_manager_.CreateAction("Show Grid");
  grid->setCheckable(true);
  // The check is set before connect, so no toggled handler runs while the window is being built
  // and grid_ may still be null.
  grid->setChecked(true);
  connect(grid, &QAction::toggled, this, [this](bool checked) {
    // In a build without asserts, a missing grid is skipped and the views are still redrawn.
    assert(grid_ != nullptr);
    if (grid_ != nullptr) grid_->SetEnabled(checked);
    for (SceneWindow* view : scene_windows_) view->Redraw();
  });

  QAction* selection = action_manager_.CreateAction("Show Selection");
  selection->setCheckable(true);
  selection->setChecked(true);
  connect(selection, &QAction::toggled, this, [this](bool checked) {
    for (SceneWindow* view : scene_windows_) view->ShowSelected(checked);
  });
}

void MainWindow::CreateAssetsActions() {
  struct AssetAction {
    const char* text;
    const char* name;
    void (MainWindow::*handler)();
  };
  // The lookups in this file find each action by its text, except the mesh import, which they find
  // by "Import Mesh". That keeps it apart from the "Mesh" creation action.
  const AssetAction asset_actions[] = {
      {"Material", "", &MainWindow::CreateMaterial},
      {"Shader Program", "", &MainWindow::CreateShaderProgram},
      {"Mesh", "Import Mesh", &MainWindow::ImportMesh},
      {"Texture", "", &MainWindow::ImportTexture},
      {"Filter Selected", "", &MainWindow::FilterSelected},
  };
  for (const AssetAction& a : asset_actions) {
    ConnectCommand(action_manager_.CreateAction(a.text, a.name), a.handler);
  }
  // The action starts disabled. FilterSelected also returns when no selected object has a mesh.
  action_manager_["Filter Selected"]->setEnabled(false);
}

template <typename Create>
void MainWindow::AddCreationAction(const char* text, const char* prefix, const char* icon,
                                   Create create) {
  QAction* action = action_manager_.CreateAction(text);
  // A null icon leaves the action without one. Otherwise the name becomes a Qt resource path, e.g.
  // "cube" gives ":/images/icons/cube.png".
  if (icon != nullptr) action->setIcon(QIcon(QString(":/images/icons/") + icon + ".png"));
  // One counter per action for the whole run, never reset.
  auto counter = std::make_shared<int32_t>(0);
  const std::string name_prefix = prefix;
  connect(action, &QAction::triggered, this, [this, counter, name_prefix, create] {
    // Without a scene no number is used up.
    if (scene_ == nullptr) return;
    // The counter goes up before the create runs, so a creation that returns null still uses its
    // number. Clicks give "Cube 1", then "Cube 2".
    const std::string name = name_prefix + std::to_string(++*counter);
    // The lambda captures name by reference. RunCommand calls it before returning, while name is
    // still alive.
    RunCommand([&] { CreatedObject(create(*scene_, name)); });
  });
}

// A null object, a creation that failed, changes nothing. Otherwise the new object becomes a child
// of the hierarchy's selection and is then selected itself. Two Cube clicks with nothing selected
// give Cube 1 at the root and Cube 2 under Cube 1.
void MainWindow::CreatedObject(SceneObject* object) {
  if (object == nullptr) return;
  if (SceneObject* selected = hierarchy_.GetSelectedSceneObject()) {
    scene_->ReparentSceneObject(object->GetUID(), selected->GetUID());
  }
  hierarchy_.SelectObject(*object);
}

void MainWindow::CreateSceneObjectsActions() {
  AddCreationAction("Create Empty", "Empty Node ", "empty",
                    [](Scene& s, const std::string& n) { return s.CreateSceneObject(n); });
  // Looked up by its text right after it is created. It alone among the creation actions gets a
  // shortcut, and it is added to the window so the shortcut works.
  QAction* empty = action_manager_["Create Empty"];
  empty->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N));
  empty->setToolTip(tr("Create an empty SceneObject"));
  addAction(empty);
  AddCreationAction("Mesh", "Mesh ", "knot",
                    [](Scene& s, const std::string& n) { return s.CreateMesh(n, "Cube"); });
  AddCreationAction("Cube", "Cube ", "cube",
                    [](Scene& s, const std::string& n) { return s.CreateMesh(n, "Cube"); });
  AddCreationAction("Sphere", "Sphere ", "sphere",
                    [](Scene& s, const std::string& n) { return s.CreateSphere(n); });
  AddCreationAction("Plane", "Plane ", "plane",
                    [](Scene& s, const std::string& n) { return s.CreatePlane(n); });
  AddCreationAction("Cylinder", "Cylinder ", "cylinder",
                    [](Scene& s, const std::string& n) { return s.CreateCylinder(n); });
  AddCreationAction("Cone", "Cone ", "cone",
                    [](Scene& s, const std::string& n) { return s.CreateCone(n); });
  AddCreationAction("Surface of Revolution", "Surface of Revolution ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreateSurfaceOfRevolution(n); });
  AddCreationAction("Teapot", "Teapot ", "teapot",
                    [](Scene& s, const std::string& n) { return s.CreateMesh(n, "Teapot"); });
  AddCreationAction("Point Light", "Point Light ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreatePointLight(n); });
  AddCreationAction("Directional Light", "Directional Light ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreateDirectionalLight(n); });
  AddCreationAction("Create Particle System", "Particle System ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreateParticleSystem(n); });
  AddCreationAction("Create Camera", "Camera ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreateCamera(n); });
  AddCreationAction("Create Sphere Collider", "Sphere Collider ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreateSphereCollider(n); });
  AddCreationAction("Create Plane Collider", "Plane Collider ", nullptr,
                    [](Scene& s, const std::string& n) { return s.CreatePlaneCollider(n); });
}

// `mode` is a MouseMode value (0 is Select). Choosing a non-Select mode that is already active
// triggers Select instead, which comes back here with 0. With Translate (1) active, pressing W
// again returns to Select.
void MainWindow::SetMouseModeAction(int mode) {
  if (mode != 0 && mouse_mode_ == mode) {
    // Triggering Select checks it, and the exclusive group from CreateToolbar then unchecks the
    // mode that was active.
    action_manager_["Select"]->activate(QAction::Trigger);
    return;
  }
  mouse_mode_ = mode;
  // Every existing view gets the mode and is redrawn at once so that its manipulator reflects it.
  for (SceneWindow* view : scene_windows_) {
    view->SetMouseMode(static_cast<MouseMode>(mode));
    view->Redraw();
  }
}

void MainWindow::CreateManipulatorActions() {
  struct ModeAction {
    const char* text;
    const char* icon;
    Qt::Key key;
    bool checked;
    const char* tooltip;
  };
  const ModeAction modes[] = {
      {"Select", "cursor", Qt::Key_Q, true, "Return to default mouse mode"},
      {"Translate", "transform_move", Qt::Key_W, false, "Translate the selected object"},
      {"Rotate", "transform_rotate", Qt::Key_E, false, "Rotate the selected object"},
      {"Scale", "transform_scale", Qt::Key_R, false, "Scale the selected object"},
  };
  // The index is the mode passed to SetMouseModeAction, so the rows must stay in MouseMode order
  // and number four.
  for (int mode = 0; mode < 4; ++mode) {
    const ModeAction& m = modes[mode];
    QAction* action = action_manager_.CreateAction(m.text);
    action->setIcon(QIcon::fromTheme(m.icon));
    action->setShortcut(QKeySequence(m.key));
    action->setCheckable(true);
    // Only Select starts checked, matching mouse_mode_'s initial 0.
    action->setChecked(m.checked);
    action->setToolTip(tr(m.tooltip));
    addAction(action);
    connect(action, &QAction::triggered, this, [this, mode] { SetMouseModeAction(mode); });
  }
  // Local and World are not checkable. Each one sets the manipulation space of every current view
  // and redraws it.
  connect(action_manager_.CreateAction("Local"), &QAction::triggered, this, [this] {
    for (SceneWindow* view : scene_windows_) {
      view->SetManipulationSpace(Space::Local);
      view->Redraw();
    }
  });
  connect(action_manager_.CreateAction("World"), &QAction::triggered, this, [this] {
    for (SceneWindow* view : scene_windows_) {
      view->SetManipulationSpace(Space::World);
      view->Redraw();
    }
  });
}

void MainWindow::CreateToolbar() {
  auto* group = new QActionGroup(this);
  // With the group exclusive, at most one of the four mode actions is checked at a time.
  group->setExclusive(true);
  for (const char* name : {"Select", "Translate", "Rotate", "Scale"}) {
    group->addAction(action_manager_[name]);
  }

  auto* space_menu = new QMenu(tr("Coordinate Space"));
  space_menu->setParent(this, space_menu->windowFlags());  // owned, still a popup
  space_menu->addAction(action_manager_["Local"]);
  space_menu->addAction(action_manager_["World"]);
  auto* space_button = new MenuToolButton();
  space_button->setMenu(space_menu);
  // The button first shows Local; the menu gives World.
  space_button->setDefaultAction(action_manager_["Local"]);

  auto* toolbar = new QToolBar(this);
  toolbar->setMovable(false);
  addToolBar(Qt::TopToolBarArea, toolbar);
  // These lookups need CreateFileActions, CreateManipulatorActions and CreateSceneObjectsActions
  // to have run first.
  toolbar->addAction(action_manager_["Open Scene"]);
  toolbar->addAction(action_manager_["Save Scene"]);
  toolbar->addSeparator();
  toolbar->addWidget(new QLabel(tr(" Manipulation Mode ")));
  toolbar->addActions(group->actions());
  toolbar->addWidget(space_button);
  toolbar->addSeparator();
  toolbar->addSeparator();
  for (const char* name :
       {"Create Empty", "Mesh", "Cube", "Sphere", "Cylinder", "Plane", "Cone", "Teapot"}) {
    toolbar->addAction(action_manager_[name]);
  }
}

// Every name used here must already be registered, so this runs after the Create*Actions methods.
// ui_ must hold the built form for its menuBar.
void MainWindow::CreateMenus() {
  auto add = [this](QMenu* menu, const char* name) {
    // A null name puts a separator in place of an action.
    if (name == nullptr) {
      menu->addSeparator();
    } else {
      menu->addAction(action_manager_[name]);
    }
  };
  auto top = [this](const char* title) {
    QMenu* menu = ui_->menuBar->addMenu(tr(title));
    menu->setToolTipsVisible(true);
    return menu;
  };
  auto sub = [this](QMenu* parent, const char* title) {
    QMenu* menu = parent->addMenu(tr(title));
    menu->setToolTipsVisible(true);
    return menu;
  };

  QMenu* file = top("File");
  // nullptr is cast because a braced list needs one element type, and a bare nullptr would not
  // deduce as const char*.
  for (const char* name : {"New Scene", "Open Scene", static_cast<const char*>(nullptr),
                           "Save Scene", "Save Scene As", static_cast<const char*>(nullptr),
                           "Save Movie Frames"}) {
    add(file, name);
  }
  QMenu* view = top("View");
  for (const char* name : {"Split-Screen", "Show Grid", "Show Normals", "Show Selection"}) {
    add(view, name);
  }
  QMenu* assets = top("Assets");
  QMenu* create = sub(assets, "Create");
  add(create, "Material");
  add(create, "Shader Program");
  QMenu* import = sub(assets, "Import");
  add(import, "Import Mesh");
  add(import, "Texture");
  // The submenu is used only here, so it is made and filled in one expression.
  add(sub(assets, "Mesh Processing"), "Filter Selected");

  QMenu* objects = top("SceneObject");
  add(objects, "Create Empty");
  QMenu* shapes = sub(objects, "Create 3D Object");
  for (const char* name : {"Mesh", "Cube", "Sphere", "Plane", "Cylinder", "Cone", "Teapot",
                           "Surface of Revolution"}) {
    add(shapes, name);
  }
  QMenu* lights = sub(objects, "Create Light Source");
  add(lights, "Point Light");
  add(lights, "Directional Light");
  add(objects, "Create Camera");
  add(objects, "Create Particle System");
  QMenu* colliders = sub(objects, "Create Collider");
  add(colliders, "Create Sphere Collider");
  add(colliders, "Create Plane Collider");
}
