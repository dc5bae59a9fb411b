// SceneWindow: handing a scene to the view, the mode slots, the render camera, the focus
// animation and the camera navigation gestures.
#include "scenewindow/scene_window.h"

#include "gizmomanager/gizmo_manager.h"
#include "opengl/gl_renderer.h"
#include "resource/asset_manager.h"
#include "scene/components/camera.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "scenewindow/camera_menu_item.h"
#include "widgets/menu_tool_button.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

// Drops everything tied to the current scene: its connections, the menu of its render cameras and
// the texture taken from its assets. The navigation camera stays, because SetScene copies the
// camera it is handed before calling this. The button returns to a navigation preset only after
// render_camera_ is null.
void SceneWindow::ReleaseScene() {
  scene_connections_.clear();
  ClearCameraMenu();
  render_camera_ = nullptr;
  scene_ = nullptr;
  renderer_->default_texture_ = nullptr;
  ShowNavigationCameraAction();
  update();
}

void SceneWindow::SetScene(Scene& scene, SceneCamera* camera) {
  // A copy of the camera first: it may be the navigation camera of the view being released.
  auto next_camera = std::make_unique<SceneCamera>(camera != nullptr ? *camera
                                                                     : scene.GetSceneCamera());
  // Destroys the old navigation camera only after the copy above is taken, so a camera argument
  // that pointed at it has already been copied.
  ReleaseScene();
  scene_ = &scene;
  scene_camera_ = std::move(next_camera);
  // Clamped to at least 1: a view that is not laid out yet reports 0 for width or height, and a
  // camera with a zero screen size has no usable aspect.
  scene_camera_->SetScreenSize(static_cast<unsigned>(std::max(width(), 1)),
                               static_cast<unsigned>(std::max(height(), 1)));
  // Only the scene's own camera gets the default turn and the animated focus on the origin; a
  // camera handed in keeps its pose unchanged.
  if (camera == nullptr) {
    // Both turns are in degrees: a hair off the straight view down -z.
    scene_camera_->Orbit(glm::vec3(-1.0f, 1.0f, 0.0f), 0.7853981852531433);
    scene_camera_->Orbit(glm::vec3(1.0f, 1.0f, -1.0f), -0.1745329201221466);
    SetFocus(glm::vec3(0.0f));
  }
  // The translator must point at the new camera, because the camera it held was destroyed when
  // scene_camera_ was reassigned.
  navigation_translator_.SetSceneCamera(scene_camera_.get());

  // Kept in scene_connections_ so that the next ReleaseScene drops them.
  scene_connections_.push_back(scene.camera_created_.Connect(this, &SceneWindow::OnCameraAdded));
  scene_connections_.push_back(scene.object_deleted_.Connect(this, &SceneWindow::OnCameraRemoved));
  ShowNavigationCameraAction();

  // Cameras that exist before the connection fired; OnCameraAdded skips an object it already
  // lists, so no camera gets two menu entries.
  for (SceneObject* render_camera : scene.GetRenderCams()) OnCameraAdded(*render_camera);

  // Looked up by name in each new scene, since ReleaseScene clears it.
  renderer_->default_texture_ = scene.GetAssetManager().GetTexture("Default Texture");

  if (gizmo_manager_ == nullptr) {
    gizmo_manager_ = std::make_unique<GizmoManager>();
    // Connected once for the life of the view, so a later scene never doubles a drag.
    GizmoManager* gizmo = gizmo_manager_.get();
    connect(this, &SceneWindow::ObjectSelected, gizmo, &GizmoManager::OnObjectSelected);
    connect(this, &SceneWindow::ObjectTranslationBegin, gizmo, &GizmoManager::TranslationBegin);
    connect(this, &SceneWindow::ObjectTranslated, gizmo, &GizmoManager::ObjectTranslated);
    connect(this, &SceneWindow::ObjectRotationBegin, gizmo, &GizmoManager::RotationBegin);
    connect(this, &SceneWindow::ObjectRotated, gizmo, &GizmoManager::ObjectRotated);
    connect(this, &SceneWindow::ObjectScaleBegin, gizmo, &GizmoManager::ScaleBegin);
    connect(this, &SceneWindow::ObjectScaled, gizmo, &GizmoManager::ObjectScaled);
  }
  // Gizmos are rebuilt for every scene. Their delete connection goes into scene_connections_,
  // unlike the signal connects above.
  gizmo_manager_->InitializeGizmos(&scene);
  scene_connections_.push_back(
      scene.object_deleted_.Connect(gizmo_manager_.get(), &GizmoManager::OnObjectDeleted));
  update();
}

void SceneWindow::ShowNavigationCameraAction() {
  // No render camera appears chosen while the navigation camera is in use.
  if (scene_camera_menu_ != nullptr) scene_camera_menu_->setDefaultAction(nullptr);
  if (camera_button_ == nullptr) return;
  QAction* action = perspective_action_;
  // A perspective camera, or no camera at all, keeps the perspective action. For an orthographic
  // camera, x, y and z are tested in that order, and the first component larger than kEpsilon
  // decides. When none is larger, the perspective action also stays.
  if (scene_camera_ != nullptr && !scene_camera_->IsPerspective()) {
    // The view axis in camera space tells which preset the camera was left in.
    const glm::vec3 c(glm::inverse(scene_camera_->GetTransform())[2]);
    constexpr float kEpsilon = 1.1920929e-7f;
    if (std::abs(c.x) > kEpsilon) {
      action = ortho_x_action_;
    } else if (std::abs(c.y) > kEpsilon) {
      action = ortho_y_action_;
    } else if (std::abs(c.z) > kEpsilon) {
      action = ortho_z_action_;
    }
  }
  // The button follows its default action's changes by itself; setting the same one again would
  // only make its toolbar, and the layouts around the view, lay themselves out once more.
  ShowCameraAction(action, false);
}

// While the button is held, only the latest requested action is remembered, and
// ReleaseCameraButton applies it. With always set, the action is applied again even if it is
// already the default, for the explicit user choices.
void SceneWindow::ShowCameraAction(QAction* action, bool always) {
  if (camera_button_ == nullptr) return;
  if (camera_button_holds_ > 0) {
    held_camera_action_ = action;
    return;
  }
  if (always || camera_button_->defaultAction() != action) camera_button_->setDefaultAction(action);
}

// Holds nest. Only the first hold records the current default, so a release with no request in
// between puts back the same action, which is a no-op.
void SceneWindow::HoldCameraButton() {
  if (camera_button_holds_++ == 0 && camera_button_ != nullptr)
    held_camera_action_ = camera_button_->defaultAction();
}

void SceneWindow::ReleaseCameraButton() {
  // An extra release is ignored. Only the release that brings the count to zero applies the
  // remembered action.
  if (camera_button_holds_ == 0 || --camera_button_holds_ > 0) return;
  QAction* action = held_camera_action_;
  held_camera_action_ = nullptr;
  ShowCameraAction(action, false);
}

void SceneWindow::ClearCameraMenu() {
  // Each entry's connection leaves its object's set if the object still exists.
  for (auto& entry : camera_item_objects_) delete entry.first;
  camera_items_.clear();
  camera_item_objects_.clear();
  if (scene_camera_menu_ != nullptr) scene_camera_menu_->clear();
}

void SceneWindow::OnCameraAdded(SceneObject& camera) {
  // A camera may be reported both by GetRenderCams and by camera_created_; the map check keeps it
  // to one entry. The menu must exist before any camera arrives.
  if (camera_items_.count(&camera) > 0) return;
  // The two maps allow lookup from object to item and from item to object; both are updated
  // together here and in OnCameraRemoved.
  auto* item = new CameraMenuItem(camera, this);
  camera_items_[&camera] = item;
  camera_item_objects_[item] = &camera;
  scene_camera_menu_->addAction(item->GetAction());
}

void SceneWindow::OnCameraRemoved(SceneObject& camera) {
  // Never look through an object that is about to go.
  if (&camera == render_camera_) {
    render_camera_ = nullptr;
    ShowNavigationCameraAction();
    update();
  }
  // An entry goes with its object even if the Camera component went first: its action must
  // never hand out the deleted object.
  auto it = camera_items_.find(&camera);
  if (it == camera_items_.end()) return;
  CameraMenuItem* item = it->second;
  camera_items_.erase(it);
  camera_item_objects_.erase(item);
  scene_camera_menu_->removeAction(item->GetAction());
  delete item;
}

void SceneWindow::SetMouseMode(MouseMode mousemode) { mouse_mode_ = mousemode; }

void SceneWindow::SetManipulationSpace(Space space) { manipulation_space_ = space; }

// A null object returns to the navigation camera. Any other object has its menu action made the
// default in both the menu and the button. An object without an action is still looked through,
// but the button keeps its current action.
void SceneWindow::SetRenderCam(SceneObject* object) {
  render_camera_ = object;
  if (object == nullptr) {
    ShowNavigationCameraAction();
  } else if (QAction* action = GetCameraAction(object)) {
    scene_camera_menu_->setDefaultAction(action);
    ShowCameraAction(action, true);
  }
  update();
}

// Each preset only sets the pivot rotation in degrees. ShowNavigationCameraAction later reads the
// preset back from the camera's view axis.
void SceneWindow::SetOrthoX() { SetOrtho(glm::vec3(0.0f, 90.0f, 0.0f), ortho_x_action_); }

void SceneWindow::SetOrthoY() { SetOrtho(glm::vec3(-90.0f, 0.0f, 0.0f), ortho_y_action_); }

void SceneWindow::SetOrthoZ() { SetOrtho(glm::vec3(0.0f, 180.0f, 0.0f), ortho_z_action_); }

// Any render camera is dropped, so the view looks through the navigation camera in orthographic
// projection.
void SceneWindow::SetOrtho(const glm::vec3& rotation, QAction* action) {
  render_camera_ = nullptr;
  if (scene_camera_ != nullptr) {
    scene_camera_->camera_.perspective_.Set(false);
    scene_camera_->pivot_.rotation_.Set(rotation);
  }
  if (scene_camera_menu_ != nullptr) scene_camera_menu_->setDefaultAction(nullptr);
  ShowCameraAction(action, true);
  update();
}

void SceneWindow::SetPerspective() {
  render_camera_ = nullptr;
  if (scene_camera_ != nullptr) scene_camera_->camera_.perspective_.Set(true);
  if (scene_camera_menu_ != nullptr) scene_camera_menu_->setDefaultAction(nullptr);
  ShowCameraAction(perspective_action_, true);
  update();
}

// Sets up an animated move of the pivot from where it is now to target. FocusStep runs on the
// timer every 17 ms and interpolates between focus_start_ and focus_target_.
void SceneWindow::SetFocus(glm::vec3 target) {
  if (scene_camera_ == nullptr) return;
  focus_start_ = scene_camera_->pivot_.translation_.Get();
  focus_target_ = target;
  focus_progress_ = 0.0;
  if (focus_start_ == focus_target_) {
    // Every step would put the pivot on the same point: take the last one at once, rather than
    // ten identical paints (a new scene focuses each view on where its camera already looks).
    focus_timer_->stop();
    focus_progress_ = 1.0;
    scene_camera_->SetFocus(focus_target_);
    update();
    return;
  }
  // A new focus restarts the interpolation from the current pivot, even while an earlier animation
  // is still running.
  focus_timer_->start(17);
}

void SceneWindow::FocusStep() {
  // The camera can be gone between ticks, so the timer stops itself instead of dereferencing null.
  if (scene_camera_ == nullptr) {
    focus_timer_->stop();
    return;
  }
  // The float 0.1 widened to double is slightly above 0.1, so ten steps add up to at least 1.0 and
  // the tenth step stops the timer.
  focus_progress_ += static_cast<double>(0.1f);
  const glm::vec3 point =
      (focus_target_ - focus_start_) * static_cast<float>(focus_progress_) + focus_start_;
  scene_camera_->SetFocus(point);
  if (focus_progress_ >= 1.0) focus_timer_->stop();
  update();
}

// Stores the press position for Navigate's deltas. The orbit copy flips y and the pan copy flips
// x, so each delta comes out in its own sign convention. A press on an object anchors the drag at
// the picked point. In an orthographic view the drag is anchored on the plane through the world
// origin that faces the camera, and the anchor is stored in camera space.
void SceneWindow::StartNavigation(QPoint position, const glm::vec4& pick) {
  const float x = static_cast<float>(position.x());
  const float y = static_cast<float>(position.y());
  last_orbit_position_ = glm::vec3(x, -y, 0.0f);
  last_pan_position_ = glm::vec3(-x, y, 0.0f);
  if (hit_) {
    navigation_translator_.TranslationBegin(glm::vec3(pick), glm::vec4(0.0f), glm::vec3(0.0f));
  } else if (!scene_camera_->IsPerspective()) {
    glm::vec3 origin(0.0f);
    glm::vec3 direction(0.0f);
    // Qt's y grows downward and the ray expects it upward: with a height of 600, y 0 becomes 599.
    scene_camera_->GetRay(glm::vec2(x, static_cast<float>(height() - 1) - y), origin, direction);
    const glm::mat4 camera = scene_camera_->GetTransform();
    const glm::vec3 forward = -glm::vec3(camera[2]);
    const glm::vec4 plane(forward, 0.0f);
    const glm::vec3 point = Translator::RayPlaneIntersection(origin, direction, plane);
    const glm::vec3 view_point(glm::inverse(camera) * glm::vec4(point, 1.0f));
    navigation_translator_.TranslationBegin(view_point, plane, glm::vec3(0.0f));
  }
}

// Example: the mouse goes from (100,50) to (110,40). Then d = (110,-40)-(100,-50) = (10,10,0) and
// p = (-110,40)-(-100,50) = (-10,-10,0).
void SceneWindow::Navigate(QMouseEvent* event) {
  const float x = static_cast<float>(event->pos().x());
  const float y = static_cast<float>(event->pos().y());
  const glm::vec3 d = glm::vec3(x, -y, 0.0f) - last_orbit_position_;
  const glm::vec3 p = glm::vec3(-x, y, 0.0f) - last_pan_position_;
  last_orbit_position_ = glm::vec3(x, -y, 0.0f);
  last_pan_position_ = glm::vec3(-x, y, 0.0f);

  const bool perspective = scene_camera_->IsPerspective();
  glm::vec3 t(0.0f);
  // The translator's increment is computed only for anchored drags. The camera moves by its
  // negation, against the dragged point's motion.
  if (hit_ || !perspective) {
    glm::vec3 increment(0.0f);
    navigation_translator_.TranslationUpdate(event->pos().x(), height() - 1 - event->pos().y(),
                                             increment);
    t = -increment;
  }

  const bool alt = event->modifiers().testFlag(Qt::AltModifier);
  if (event->buttons().testFlag(Qt::RightButton)) {
    if (alt) {
      // For the example move, Alt plus right drag zooms by (-10 + -10) * zoom_speed_ * 5, which is
      // -100 * zoom_speed_.
      scene_camera_->Zoom((p.x + p.y) * zoom_speed_ * 5.0f);
    } else if (hit_) {
      scene_camera_->Move(t, Space::World);
    } else if (perspective) {
      // A perspective view with no anchor pans in camera space, scaled by pan_speed_.
      scene_camera_->Move(p * pan_speed_, Space::Local);
    } else {
      scene_camera_->Move(t, Space::World);
    }
  } else if (event->buttons().testFlag(Qt::LeftButton) && alt) {
    // The axis (d.y, -d.x) is perpendicular to the drag. For d = (10,10) it is (10,-10), and the
    // angle is orbit_speed_ * |d| = orbit_speed_ * 14.14.
    scene_camera_->Orbit(glm::vec3(d.y, -d.x, 0.0f), orbit_speed_ * glm::length(d));
  }
}
