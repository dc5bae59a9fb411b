/*
 * Implements one OpenGL viewport. Each paint draws the scene through either the navigation camera
 * or a chosen render camera, then the gizmo over it, then the scene again into a float picking
 * target whose pixels are read back into main memory. Mouse presses read that image to select
 * objects and start manipulations; drags either navigate or emit manipulation signals. The picking
 * target and the renderer's GPU copies are tied to the widget's context: initializeGL makes them,
 * and the aboutToBeDestroyed handler deletes them in the old context before a replacement arrives.
 */
#include "scenewindow/scene_window.h"

#include "gizmomanager/gizmo_manager.h"
#include "opengl/gl_renderer.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/components/camera.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "scenewindow/camera_menu_item.h"
#include "widgets/menu_tool_button.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QScreen>
#include <QSizePolicy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// Added to the object id in the picking alpha so that every id is a positive normal float.
constexpr uint32_t kPickIdBias = 0x800001u;

}  // namespace

SceneWindow::SceneWindow(QVBoxLayout& layout, QWidget* parent)
    : QOpenGLWidget(parent), renderer_(std::make_unique<GLRenderer>()) {
  // The timer drives FocusStep, which animates the pivot move started by SetFocus.
  focus_timer_ = new QTimer(this);
  focus_timer_->setTimerType(Qt::PreciseTimer);
  connect(focus_timer_, &QTimer::timeout, this, &SceneWindow::FocusStep);
  CreateToolbar(layout);
}

SceneWindow::~SceneWindow() {
  // The camera entries go before anything else, while the view and its menu are still whole.
  ClearCameraMenu();
  // The base class deletes the context after this body, when the view's members are gone.
  disconnect(context_teardown_);
  // The GL names and the renderer's GPU copies belong to this widget's context.
  if (context() != nullptr) {
    makeCurrent();
    DeleteFrameBuffers();
    renderer_.reset();
    doneCurrent();
  }
}

void SceneWindow::CreateToolbar(QVBoxLayout& layout) {
  toolbar_ = new QToolBar(this);
  toolbar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  toolbar_->setStyleSheet("QToolBar{spacing:5px;}");

  // Shading.
  auto* shading_button = new MenuToolButton(toolbar_);
  // The action's index is the value written to render_mode_: 0 shaded, 1 wireframe, 2 points.
  auto* shading_menu = new QMenu(tr("Shading"), shading_button);
  auto* shading_group = new QActionGroup(shading_menu);
  // With an exclusive group, checking one mode unchecks the other two.
  shading_group->setExclusive(true);
  const char* const shading_names[] = {"Shaded", "Wireframe", "Points"};
  for (int mode = 0; mode < 3; ++mode) {
    QAction* action = shading_menu->addAction(tr(shading_names[mode]));
    action->setCheckable(true);
    action->setChecked(mode == 0);
    shading_group->addAction(action);
    connect(action, &QAction::triggered, this, [this, mode] {
      renderer_->render_mode_ = mode;
      update();
    });
    if (mode == 0) shading_button->setDefaultAction(action);
  }
  shading_button->setMenu(shading_menu);
  toolbar_->addWidget(shading_button);

  // Display switches.
  auto* display_button = new QToolButton(toolbar_);
  display_button->setPopupMode(QToolButton::InstantPopup);
  auto* display_menu = new QMenu(tr("Display"), display_button);
  struct Switch {
    const char* name;
    bool Renderer::*flag;
  };
  // Each entry holds a pointer to a member of Renderer, so one loop can wire all three switches.
  const Switch switches[] = {{"Lights", &Renderer::show_lights_},
                             {"Camera", &Renderer::show_cameras_},
                             {"Colliders", &Renderer::show_colliders_}};
  for (const Switch& entry : switches) {
    QAction* action = display_menu->addAction(tr(entry.name));
    action->setCheckable(true);
    // All three start checked, to match the renderer's show flags being true.
    action->setChecked(true);
    bool Renderer::*flag = entry.flag;
    // toggled also fires when the check is changed from code, not only on a click.
    connect(action, &QAction::toggled, this, [this, flag](bool checked) {
      // The cast reaches the flag through the Renderer base of the GLRenderer that renderer_
      // holds.
      static_cast<Renderer&>(*renderer_).*flag = checked;
      update();
    });
  }
  display_button->setDefaultAction(new QAction(tr("Display"), display_button));
  display_button->setMenu(display_menu);
  toolbar_->addWidget(display_button);

  // Camera choice.
  camera_button_ = new MenuToolButton(toolbar_);
  auto* camera_menu = new QMenu(tr("Camera"), camera_button_);
  ortho_x_action_ = camera_menu->addAction(tr("Orthographic X"));
  ortho_y_action_ = camera_menu->addAction(tr("Orthographic Y"));
  ortho_z_action_ = camera_menu->addAction(tr("Orthographic Z"));
  perspective_action_ = camera_menu->addAction(tr("Perspective"));
  scene_camera_menu_ = camera_menu->addMenu(tr("Scene Camera"));
  connect(ortho_x_action_, &QAction::triggered, this, &SceneWindow::SetOrthoX);
  connect(ortho_y_action_, &QAction::triggered, this, &SceneWindow::SetOrthoY);
  connect(ortho_z_action_, &QAction::triggered, this, &SceneWindow::SetOrthoZ);
  connect(perspective_action_, &QAction::triggered, this, &SceneWindow::SetPerspective);
  camera_button_->setMenu(camera_menu);
  // Perspective is shown first because the navigation camera starts out in perspective.
  camera_button_->setDefaultAction(perspective_action_);
  toolbar_->addWidget(camera_button_);

  // Tear-off.
  auto* new_view_button = new QToolButton(toolbar_);
  auto* new_view_action = new QAction(tr("New View"), new_view_button);
  connect(new_view_action, &QAction::triggered, this,
          [this] { emit TearoffRequested(scene_camera_.get()); });
  new_view_button->setDefaultAction(new_view_action);
  toolbar_->addWidget(new_view_button);

  // Index 0 puts the toolbar above the view in the container.
  layout.insertWidget(0, toolbar_);
}

QAction* SceneWindow::GetCameraAction(SceneObject* camera) const {
  auto it = camera_items_.find(camera);
  // Returns null for any object that has no entry, including null.
  return it == camera_items_.end() ? nullptr : it->second->GetAction();
}

void SceneWindow::initializeGL() {
  // Connected before anything else watches this context, so that the view's names are deleted
  // while everything the release path uses (the cached functions of the context among them) is
  // still valid.
  disconnect(context_teardown_);
  // A direct connection runs the handler synchronously, while the dying context can still be made
  // current.
  context_teardown_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                              &SceneWindow::ReleaseContextObjects, Qt::DirectConnection);
  gl_ = context()->versionFunctions<QOpenGLFunctions_4_0_Core>();
  assert(gl_ != nullptr);
  renderer_->Initialize();
  InitializeFrameBuffers();
}

void SceneWindow::ReleaseContextObjects() {
  // The context goes when this returns; until then it can still be made current.
  makeCurrent();
  DeleteFrameBuffers();
  // The old renderer goes with this context current, and its copies with it; the new one builds
  // its own in the next context on its first paint.
  auto renderer = std::make_unique<GLRenderer>();
  renderer->render_mode_ = renderer_->render_mode_;
  renderer->default_texture_ = renderer_->default_texture_;
  renderer->show_lights_ = renderer_->show_lights_;
  renderer->show_cameras_ = renderer_->show_cameras_;
  renderer->show_colliders_ = renderer_->show_colliders_;
  renderer_.swap(renderer);
  // The old renderer is destroyed here, while the old context is still current, so its GPU objects
  // are deleted in that context.
  renderer.reset();
  doneCurrent();
  // A null gl_ makes a later DeleteFrameBuffers do nothing; paintGL fetches the functions again.
  gl_ = nullptr;
}

void SceneWindow::DeleteFrameBuffers() {
  // Returns here if GL was never set up or the names were already released.
  if (gl_ == nullptr) return;
  gl_->glDeleteFramebuffers(1, &pick_framebuffer_);
  gl_->glDeleteRenderbuffers(1, &pick_depth_);
  gl_->glDeleteTextures(1, &pick_texture_);
  pick_framebuffer_ = pick_depth_ = pick_texture_ = 0;
}

void SceneWindow::InitializeFrameBuffers() {
  // The names of an earlier context were deleted in it before it went.
  pick_texture_ = pick_depth_ = pick_framebuffer_ = 0;
  gl_->glGenTextures(1, &pick_texture_);
  gl_->glGenRenderbuffers(1, &pick_depth_);
  ResizePickTarget(width(), height());

  gl_->glGenFramebuffers(1, &pick_framebuffer_);
  gl_->glBindFramebuffer(GL_FRAMEBUFFER, pick_framebuffer_);
  gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pick_texture_,
                              0);
  gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                 pick_depth_);
  // Qt renders through its own framebuffer, so this binds defaultFramebufferObject rather than 0.
  gl_->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());

  // The image in main memory is made by the first read-back, at the view's size: a press before
  // it finds nothing.
  pick_image_width_ = pick_image_height_ = 0;
}

void SceneWindow::ResizePickTarget(int w, int h) {
  // Sizes are clamped to 1, so a 0 x 0 widget still gets 1 x 1 storage and the framebuffer keeps
  // complete attachments.
  w = std::max(w, 1);
  h = std::max(h, 1);
  gl_->glBindTexture(GL_TEXTURE_2D, pick_texture_);
  // Nearest filtering keeps each id exact; blending neighbouring texels would mix their encoded
  // floats.
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // RGBA32F keeps positions and the bit pattern of each id intact. A null data pointer leaves the
  // contents undefined until the next picking pass.
  gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
  gl_->glBindTexture(GL_TEXTURE_2D, 0);
  gl_->glBindRenderbuffer(GL_RENDERBUFFER, pick_depth_);
  gl_->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, w, h);
  gl_->glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // paintGL compares these values with the widget's size to decide whether to respecify the
  // target.
  pick_width_ = w;
  pick_height_ = h;
}

void SceneWindow::ReservePickBuffer(int floats) {
  // Holds at least one pixel (4 floats).
  floats = std::max(floats, 4);
  // The buffer never shrinks. For example, after 800 x 600 (1,920,000 floats), a 400 x 300 view
  // (480,000 floats) reuses it.
  if (pick_buffer_ != nullptr && pick_buffer_capacity_ >= floats) return;
  // The old contents are not kept: the read-back that follows fills the image.
  pick_buffer_.reset();
  pick_buffer_.reset(new float[static_cast<size_t>(floats)]);
  pick_buffer_capacity_ = floats;
  // The image size is reset, so PickPixel returns zero until the next read-back fills the new
  // storage.
  pick_image_width_ = pick_image_height_ = 0;
}

void SceneWindow::resizeGL(int w, int h) {
  // The picking target follows the widget even without a scene, so a later read-back always
  // fits it.
  ResizePickTarget(w, h);
  if (scene_ == nullptr) return;
  // The screen size is clamped to 1 so the camera never gets a zero size.
  scene_camera_->SetScreenSize(static_cast<unsigned>(std::max(w, 1)),
                               static_cast<unsigned>(std::max(h, 1)));
  update();
}

Material* SceneWindow::BuiltInMaterial(const char* name) const {
  Material* material = scene_->GetAssetManager().GetMaterial(name);
  // The material is expected to be in the asset manager; a missing one stops debug builds here.
  assert(material != nullptr);
  return material;
}

SceneWindow::Matrices SceneWindow::SceneCameraMatrices() const {
  // The view matrix is the inverse of the camera's world transform.
  return {glm::inverse(scene_camera_->GetTransform()), scene_camera_->camera_.projection_,
          glm::vec2(scene_camera_->screen_width_, scene_camera_->screen_height_)};
}

glm::mat4 SceneWindow::RenderCameraProjection(Camera& camera, int w, int h) {
  IntProperty& render_width = camera.render_width_;
  IntProperty& render_height = camera.render_height_;
  // The current values and notify flags are saved, then restored below.
  const int width = render_width.Get();
  const int height = render_height.Get();
  const bool width_notifies = render_width.IsNotifying();
  const bool height_notifies = render_height.IsNotifying();
  render_width.SetNotify(false);
  render_height.SetNotify(false);

  render_width.Set(w);
  render_height.Set(h);
  // This projection is computed at the view's size.
  camera.CalculateProjectionI(0);
  const glm::mat4 projection = camera.projection_;

  render_width.Set(width);
  render_height.Set(height);
  // Recomputing after the restore leaves projection_ as it was for the camera's own render size.
  // For example, a camera set to 1920 x 1080 drawn in a 640 x 480 view returns the 640 x 480
  // projection but keeps its 1920 x 1080 one.
  camera.CalculateProjectionI(0);

  render_width.SetNotify(width_notifies);
  render_height.SetNotify(height_notifies);
  return projection;
}

void SceneWindow::SetGizmoGroupsEnabled(bool enabled) {
  // The gizmo objects are internal: nothing outside this view follows their flags.
  GizmoManager& gizmo = *gizmo_manager_;
  for (SceneObject* group :
       {gizmo.translator_group_, gizmo.translate_center_, gizmo.rotator_group_,
        gizmo.view_plane_rotator_group_, gizmo.scaler_group_, gizmo.scale_center_}) {
    group->SetEnabled(enabled);
  }
}

void SceneWindow::paintGL() {
  const int w = width();
  const int h = height();
  // The functions are fetched on every paint, because the context may have been replaced since
  // initializeGL.
  gl_ = context()->versionFunctions<QOpenGLFunctions_4_0_Core>();
  // A view the layout keeps out of sight (a collapsed split-screen pane) is asked to paint like
  // the others but shows nothing: it only frees what its cache no longer needs. Shown again, it
  // is exposed and paints then.
  if (!IsShown()) {
    // Only cached resources are freed; neither the screen nor the picking image changes, so later
    // presses still read the last image.
    renderer_->ReleaseUnused();
    return;
  }
  gl_->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
  // The clear comes before the scene check, so a view without a scene shows a cleared frame.
  renderer_->Clear();
  if (scene_ == nullptr) return;
  ++paint_count_;

  renderer_->Setup(*scene_);

  Matrices matrices = SceneCameraMatrices();
  Camera* render_camera = nullptr;
  if (render_camera_ != nullptr)
    render_camera = render_camera_->GetComponent<Camera>(ComponentType::Camera);
  // An object without a Camera component is ignored, and the navigation camera's matrices stay in
  // use.
  if (render_camera != nullptr) {
    Transform* xform = render_camera_->GetTransform();
    assert(xform != nullptr);
    matrices.view = glm::inverse(xform->GetMatrix());
    matrices.projection = RenderCameraProjection(*render_camera, std::max(w, 1), std::max(h, 1));
    matrices.screen = glm::vec2(w, h);
  }

  SceneObject& root = *scene_->GetSceneRoot();
  renderer_->override_material_ = nullptr;
  // A null override material means each object is drawn with its own material.
  renderer_->RenderNode(root, matrices.view, matrices.projection, matrices.screen);

  if (show_selected_ && selected_uid_ != 0) {
    // A uid that no longer resolves to an object draws no overlay.
    if (SceneObject* selected = scene_->FindSceneObject(selected_uid_)) {
      renderer_->override_material_ = BuiltInMaterial("Wireframe Material");
      renderer_->RenderNode(*selected, matrices.view, matrices.projection, matrices.screen);
    }
  }

  if (show_normals_) {
    renderer_->override_material_ = BuiltInMaterial("Normals Material");
    renderer_->RenderNode(root, matrices.view, matrices.projection, matrices.screen);
  }

  renderer_->override_material_ = nullptr;
  assert(gizmo_manager_ != nullptr);  // made with the first scene
  // Every gizmo group is switched off here, so only DrawGizmo turns on the current mode's groups.
  SetGizmoGroupsEnabled(false);
  bool gizmo_shown =
      render_camera_ == nullptr && mouse_mode_ != MouseMode::Select && selected_uid_ != 0;
  SceneObject* selected = gizmo_shown ? scene_->FindSceneObject(selected_uid_) : nullptr;
  // The gizmo hangs under the object its manager follows; any other selection (an internal
  // object, one the manager has not heard of yet) shows none.
  gizmo_shown = selected != nullptr && selected == gizmo_manager_->GetManipulatedObject();
  if (gizmo_shown) {
    // Scaling always uses local axes, whatever manipulation space is chosen.
    const Space space = mouse_mode_ == MouseMode::Scale ? Space::Local : manipulation_space_;
    gizmo_manager_->SetTransforms(selected, scene_camera_.get(), space);
    // The gizmo uses the navigation camera's own matrices; this code only reaches that point when
    // no render camera is active.
    DrawGizmo(SceneCameraMatrices());
  }

  // Picking pass.
  if (pick_width_ != std::max(w, 1) || pick_height_ != std::max(h, 1)) ResizePickTarget(w, h);
  gl_->glBindFramebuffer(GL_FRAMEBUFFER, pick_framebuffer_);
  gl_->glViewport(0, 0, w, h);
  // Blending is off so each pixel's alpha keeps the exact encoded id instead of a mix.
  gl_->glDisable(GL_BLEND);
  // The clear sets alpha to 0 wherever nothing is drawn, which is what mousePressEvent reads as
  // "no hit".
  gl_->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  renderer_->override_material_ = BuiltInMaterial("_mouse Color Picking Material");
  renderer_->RenderNode(root, matrices.view, matrices.projection, matrices.screen);
  // The gizmo is drawn last into the picking image, so its handles can be picked over the object
  // it sits on.
  if (gizmo_shown) DrawGizmoPicking(matrices);

  // The read-back never writes past the buffer, whatever size the widget had before.
  ReservePickBuffer(4 * w * h);
  // Each row is w x 16 bytes, always a multiple of 4, so there is no padding between rows.
  gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl_->glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, pick_buffer_.get());
  pick_image_width_ = w;
  pick_image_height_ = h;
  // Qt's framebuffer is bound again, so Qt composites the visible frame rather than the picking
  // one.
  gl_->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
  renderer_->override_material_ = nullptr;
}

void SceneWindow::DrawGizmo(const Matrices& matrices) {
  GizmoManager& gizmo = *gizmo_manager_;
  const bool translate = mouse_mode_ == MouseMode::Translate;
  const bool rotate = mouse_mode_ == MouseMode::Rotate;
  const bool scale = mouse_mode_ == MouseMode::Scale;
  gizmo.translator_group_->SetEnabled(translate);
  gizmo.translate_center_->SetEnabled(translate && gizmo.show_translate_center_);
  gizmo.rotator_group_->SetEnabled(rotate);
  gizmo.view_plane_rotator_group_->SetEnabled(rotate && gizmo.show_view_plane_rotator_);
  gizmo.scaler_group_->SetEnabled(scale);
  gizmo.scale_center_->SetEnabled(scale && gizmo.show_scale_center_);

  SceneObject& root = *scene_->GetSceneRoot();
  gizmo.manipulator_->SetEnabled(true);
  // Clearing only depth draws the gizmo over the scene while keeping the scene's colours.
  gl_->glClear(GL_DEPTH_BUFFER_BIT);
  renderer_->name_filter_ = "_gizmo";
  renderer_->RenderNode(root, matrices.view, matrices.projection, matrices.screen);
  renderer_->name_filter_.clear();
  gizmo.manipulator_->SetEnabled(false);

  // The active part is drawn again after another depth clear, so the highlight sits over the rest
  // of the gizmo.
  renderer_->override_material_ = BuiltInMaterial("_mouse Highlight Material");
  gl_->glClear(GL_DEPTH_BUFFER_BIT);
  if (gizmo.active_part_ != nullptr)
    renderer_->RenderNode(*gizmo.active_part_, matrices.view, matrices.projection,
                          matrices.screen);
  renderer_->override_material_ = nullptr;
}

void SceneWindow::DrawGizmoPicking(const Matrices& matrices) {
  GizmoManager& gizmo = *gizmo_manager_;
  gizmo.manipulator_->SetEnabled(true);
  // The depth clear puts gizmo pixels over the scene's pixels in the picking image.
  gl_->glClear(GL_DEPTH_BUFFER_BIT);
  renderer_->name_filter_ = "_gizmo";
  renderer_->RenderNode(*scene_->GetSceneRoot(), matrices.view, matrices.projection,
                        matrices.screen);
  renderer_->name_filter_.clear();
  gizmo.manipulator_->SetEnabled(false);
}

glm::vec4 SceneWindow::PickPixel(QPoint position) const {
  const int x = position.x();
  const int y = position.y();
  // Returns zero (no hit) when nothing has been read back yet or the position lies outside the
  // last image.
  if (pick_buffer_ == nullptr || x < 0 || y < 0 || x >= pick_image_width_ ||
      y >= pick_image_height_) {
    return glm::vec4(0.0f);
  }
  // The image's rows run bottom to top, while Qt's y runs top to bottom. With a height of 100, y 0
  // reads row 99.
  const int row = pick_image_height_ - 1 - y;
  // Each pixel holds 4 floats. In a 640-wide image, x 10 on row 2 starts at 4 x (2 x 640 + 10) =
  // 5160.
  const size_t i = 4 * (static_cast<size_t>(row) * pick_image_width_ + x);
  assert(i + 3 < static_cast<size_t>(pick_buffer_capacity_));
  return glm::vec4(pick_buffer_[i], pick_buffer_[i + 1], pick_buffer_[i + 2],
                   pick_buffer_[i + 3]);
}

uint64_t SceneWindow::DecodePickId(float alpha) {
  uint32_t bits = 0;
  // The float's bits are copied as they are, not converted to a number.
  std::memcpy(&bits, &alpha, sizeof bits);
  // For example, uid 5 is stored as bits 0x800006, and 0x800006 - 0x800001 gives 5.
  const int32_t id = static_cast<int32_t>(bits - kPickIdBias);
  // The id is widened through int64_t, so a negative difference is sign-extended.
  return static_cast<uint64_t>(static_cast<int64_t>(id));
}

void SceneWindow::mousePressEvent(QMouseEvent* event) {
  if (scene_ == nullptr) return;
  // A press is a navigation when Alt is held or the left button is not among the held buttons,
  // such as a middle or right drag.
  navigating_ = event->modifiers().testFlag(Qt::AltModifier) ||
                !event->buttons().testFlag(Qt::LeftButton);
  const glm::vec4 pick = PickPixel(event->pos());
  // A zero alpha marks a pixel where nothing was drawn; the id is decoded only for pixels with a
  // nonzero alpha.
  hit_ = pick.a != 0.0f;
  if (hit_ && !navigating_) {
    const uint64_t uid = DecodePickId(pick.a);
    // The picked point is the pixel's RGB, the view-space position of the surface under the
    // cursor.
    const glm::vec3 point(pick);
    // Selection is emitted before the begin signal, so receivers know the object before the
    // manipulation starts.
    emit ObjectSelected(uid);
    const SceneCamera* camera = scene_camera_.get();
    switch (mouse_mode_) {
      case MouseMode::Translate: emit ObjectTranslationBegin(camera, point, uid); break;
      case MouseMode::Rotate: emit ObjectRotationBegin(camera, point, uid); break;
      case MouseMode::Scale: emit ObjectScaleBegin(camera, point, uid); break;
      case MouseMode::Select: break;
    }
  }
  // A render camera cannot be navigated; the press is still recorded, and its release clears
  // nothing.
  if (navigating_ && render_camera_ == nullptr) StartNavigation(event->pos(), pick);
}

void SceneWindow::mouseMoveEvent(QMouseEvent* event) {
  // While looking through a render camera, moves neither navigate nor manipulate.
  if (scene_ == nullptr || render_camera_ != nullptr) return;
  if (navigating_) {
    Navigate(event);
  } else {
    const int x = event->pos().x();
    // Y is flipped to count from the bottom, the same way as the picking image's rows.
    const int y = height() - 1 - event->pos().y();
    switch (mouse_mode_) {
      case MouseMode::Translate: emit ObjectTranslated(x, y); break;
      case MouseMode::Rotate: emit ObjectRotated(x, y); break;
      case MouseMode::Scale: emit ObjectScaled(x, y); break;
      case MouseMode::Select: break;
    }
  }
  // Setting dragged_ stops the release from clearing the selection.
  dragged_ = true;
  update();
}

void SceneWindow::mouseReleaseEvent(QMouseEvent*) {
  if (scene_ == nullptr) return;
  // Only a plain click on empty space clears the selection (uid 0).
  if (!hit_ && !dragged_ && !navigating_) emit ObjectSelected(0);
  dragged_ = false;
  // The gizmo manager exists only once a scene has been set.
  if (gizmo_manager_ != nullptr) gizmo_manager_->ManipulationDone();
  update();
}

void SceneWindow::mouseDoubleClickEvent(QMouseEvent*) {}

void SceneWindow::wheelEvent(QWheelEvent* event) {
  if (scene_ == nullptr || render_camera_ != nullptr) return;
  // Wheel movement away from the user gives a positive delta; one notch (120) gives Zoom(-0.12).
  scene_camera_->Zoom(-static_cast<float>(event->angleDelta().y()) * zoom_speed_);
  update();
}

void SceneWindow::OnObjectSelected(uint64_t selected_object) {
  selected_uid_ = selected_object;
  // The gizmo manager is null until the first scene, but selected_uid_ is still stored before
  // then.
  if (gizmo_manager_ != nullptr) gizmo_manager_->OnObjectSelected(selected_object);
}

void SceneWindow::ShowNormals(bool show) {
  show_normals_ = show;
  update();
}

void SceneWindow::ShowSelected(bool show) {
  show_selected_ = show;
  update();
}

void SceneWindow::Redraw() { update(); }

// A widget that is shown but fully clipped by its parents, such as a collapsed pane, counts as not
// shown.
bool SceneWindow::IsShown() const { return isVisible() && !visibleRegion().isEmpty(); }
