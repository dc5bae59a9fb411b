#pragma once

#include <QOpenGLWidget>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>
#include <unordered_map>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "callback_set.h"
#include "scene/components/transform.h"
#include "scenewindow/mouse_mode.h"
#include "translator.h"

class Camera;
class CameraMenuItem;
class QAction;
class GizmoManager;
class GLRenderer;
class Material;
class MenuToolButton;
class QMenu;
class QMouseEvent;
class QOpenGLFunctions_4_0_Core;
class QTimer;
class QToolBar;
class QVBoxLayout;
class QWheelEvent;
class Scene;
class SceneCamera;
class SceneObject;

// One 3D viewport: draws the current scene through its own renderer and camera, draws the
// selected object's gizmo over it, renders the scene once more into a floating-point picking
// image that it keeps in main memory, and turns mouse presses and drags into selection,
// manipulation signals and camera navigation.
//
// Picking image: `pick_buffer_` holds `pick_image_width_` x `pick_image_height_` RGBA float pixels
// of the last paint, bottom row first; per pixel RGB is the view-space position of what was drawn
// and A the float whose bits are the object's uid + 0x800001 (0 where nothing was drawn). It is
// made by the first read-back at the view's own size, and its capacity (`pick_buffer_capacity_`
// floats) grows, to the view's new size, only when the view grows; a press before the first
// paint finds nothing.
//
// A view that is out of sight (IsShown false) draws nothing when asked to paint.
//
// Ownership: the view owns its renderer, navigation camera, gizmo manager and the GL names of the
// picking target (in this widget's context). `scene_` and `render_camera_` are not owned; the view
// follows the scene through scoped connections, so the scene may go before or after the view.
//
// Qt may replace the widget's context (it does when the widget moves to another top-level window
// and the process does not share one context group): everything the view made in the old context
// is deleted there just before it goes, and made again in the new one, the picking target by
// initializeGL and the renderer's GPU copies by the next paint.
class SceneWindow : public QOpenGLWidget {
  Q_OBJECT

 public:
  SceneWindow(QVBoxLayout& layout, QWidget* parent);
  // Touches no scene: its connections leave whatever sets still exist.
  ~SceneWindow() override;

  // Shows a scene, the previous one released first; a null camera starts from the scene's own
  // navigation camera.
  void SetScene(Scene& scene, SceneCamera* camera);
  // Lets go of the current scene, alive or already destroyed: the camera menu is emptied, the
  // view looks through its navigation camera and draws nothing until the next SetScene.
  void ReleaseScene();
  // Starts the animated move of the camera's pivot to a world point.
  void SetFocus(glm::vec3 target);

  void ShowNormals(bool show);
  void ShowSelected(bool show);

  // The picking pixel under a widget position (from the top-left); zero outside the last image.
  glm::vec4 PickPixel(QPoint position) const;
  // The uid a picking alpha encodes.
  static uint64_t DecodePickId(float alpha);

  Scene* GetScene() const { return scene_; }
  SceneCamera* GetSceneCamera() const { return scene_camera_.get(); }
  SceneObject* GetRenderCamera() const { return render_camera_; }
  GizmoManager* GetGizmoManager() const { return gizmo_manager_.get(); }
  GLRenderer& GetRenderer() const { return *renderer_; }
  uint64_t GetSelectedUid() const { return selected_uid_; }
  MouseMode GetMouseMode() const { return mouse_mode_; }
  Space GetManipulationSpace() const { return manipulation_space_; }
  int GetPickBufferCapacity() const { return pick_buffer_capacity_; }
  // Paints that drew a scene.
  int GetPaintCount() const { return paint_count_; }
  // Whether any part of the view can be seen: shown, and not clipped away by its parents.
  bool IsShown() const;
  QToolBar* GetToolbar() const { return toolbar_; }
  MenuToolButton* GetCameraButton() const { return camera_button_; }
  QMenu* GetSceneCameraMenu() const { return scene_camera_menu_; }
  // The "Scene Camera" entry of a render camera; null if it has none.
  QAction* GetCameraAction(SceneObject* camera) const;

  // Between HoldCameraButton and the matching ReleaseCameraButton (they nest) the camera button
  // only notes the action it is given; the last release shows the last one noted, if it is not
  // the one shown already. A hand-over that passes through other cameras on its way (a new scene
  // starts in perspective, then takes a preset) so leaves the button, and the layouts around the
  // view, alone when it ends on the camera it started from.
  void HoldCameraButton();
  void ReleaseCameraButton();

 public slots:
  void OnObjectSelected(uint64_t selected_object);
  void SetMouseMode(MouseMode mousemode);
  void SetManipulationSpace(Space space);
  // Looks through the Camera component of `object`; null returns to the view's own camera.
  void SetRenderCam(SceneObject* object);
  void Redraw();
  // Orthographic presets of the navigation camera, looking along world X, Y and Z; the pivot
  // stays where it is.
  void SetOrthoX();
  void SetOrthoY();
  void SetOrthoZ();
  // Back to the navigation camera with a perspective projection.
  void SetPerspective();
  // Adds the render camera's entry to the "Scene Camera" menu (once per object).
  void OnCameraAdded(SceneObject& camera);
  // Subscribed to the scene's object-deleted callbacks: drops the object's entry and stops
  // looking through it.
  void OnCameraRemoved(SceneObject& camera);

 signals:
  void ObjectSelected(uint64_t uid);
  void ObjectTranslationBegin(const SceneCamera* scene_camera, glm::vec3 initial_position,
                              uint64_t click_uid);
  void ObjectRotationBegin(const SceneCamera* scene_camera, glm::vec3 initial_position,
                           uint64_t click_uid);
  void ObjectScaleBegin(const SceneCamera* scene_camera, glm::vec3 initial_position,
                        uint64_t click_uid);
  void ObjectTranslated(int x, int y);
  void ObjectRotated(int x, int y);
  void ObjectScaled(int x, int y);
  void TearoffRequested(SceneCamera* camera);

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // View, projection and screen size of one frame.
  struct Matrices {
    glm::mat4 view;
    glm::mat4 projection;
    glm::vec2 screen;
  };

  // The toolbar above the view, at index 0 of the container's layout.
  void CreateToolbar(QVBoxLayout& layout);
  void InitializeFrameBuffers();
  // Deletes the picking target's names in the current context.
  void DeleteFrameBuffers();
  // Run by the context's aboutToBeDestroyed: deletes the picking target and the renderer's GPU
  // copies in that context, and leaves a fresh renderer with the same settings.
  void ReleaseContextObjects();
  // (Re)specifies the picking texture and depth buffer at w x h.
  void ResizePickTarget(int w, int h);
  // Grows pick_buffer_ by doubling until it holds floats floats; new storage is zeroed.
  void ReservePickBuffer(int floats);
  Matrices SceneCameraMatrices() const;
  // The render camera's projection for a w x h view. The camera's render size is swapped in and
  // back silently, so nobody following those properties hears of the paint.
  static glm::mat4 RenderCameraProjection(Camera& camera, int w, int h);
  Material* BuiltInMaterial(const char* name) const;
  void SetGizmoGroupsEnabled(bool enabled);
  void DrawGizmo(const Matrices& matrices);
  void DrawGizmoPicking(const Matrices& matrices);

  // Navigation gestures.
  void StartNavigation(QPoint position, const glm::vec4& pick);
  void Navigate(QMouseEvent* event);
  void FocusStep();
  // Leaves any render camera for the navigation camera, orthographic with the pivot turned to
  // the given Rotation, and shows action on the camera button.
  void SetOrtho(const glm::vec3& rotation, QAction* action);
  // Shows the navigation camera's action on the camera button (the matching orthographic
  // preset or "Perspective") and clears the "Scene Camera" menu's default entry.
  void ShowNavigationCameraAction();
  // Deletes every camera entry.
  void ClearCameraMenu();
  // Has the camera button show `action`, at once or, while the button is held, at the release.
  // `always` sets it even when it is the one shown.
  void ShowCameraAction(QAction* action, bool always);

  std::unique_ptr<GLRenderer> renderer_;
  Scene* scene_ = nullptr;
  std::unique_ptr<SceneCamera> scene_camera_;
  SceneObject* render_camera_ = nullptr;
  uint64_t selected_uid_ = 0;
  std::unique_ptr<GizmoManager> gizmo_manager_;
  MouseMode mouse_mode_ = MouseMode::Select;
  Space manipulation_space_ = Space::Local;
  bool dragged_ = false;
  bool navigating_ = false;
  bool hit_ = false;
  bool show_normals_ = false;
  bool show_selected_ = true;
  unsigned int pick_texture_ = 0;
  unsigned int pick_depth_ = 0;
  unsigned int pick_framebuffer_ = 0;
  int pick_width_ = 0;   // size the picking target is specified at
  int pick_height_ = 0;
  std::unique_ptr<float[]> pick_buffer_;
  int pick_buffer_capacity_ = 0;
  int pick_image_width_ = 0;  // size of the image in pick_buffer_; 0 before the first read-back
  int pick_image_height_ = 0;
  int paint_count_ = 0;
  QOpenGLFunctions_4_0_Core* gl_ = nullptr;
  // To the present context's aboutToBeDestroyed.
  QMetaObject::Connection context_teardown_;

  glm::vec3 last_orbit_position_{0.0f};
  glm::vec3 last_pan_position_{0.0f};
  Translator navigation_translator_;
  QToolBar* toolbar_ = nullptr;
  MenuToolButton* camera_button_ = nullptr;
  QAction* ortho_x_action_ = nullptr;
  QAction* ortho_y_action_ = nullptr;
  QAction* ortho_z_action_ = nullptr;
  QMenu* scene_camera_menu_ = nullptr;
  QAction* perspective_action_ = nullptr;
  int camera_button_holds_ = 0;
  QPointer<QAction> held_camera_action_;  // what the button shows at the release of its hold
  std::unordered_map<SceneObject*, CameraMenuItem*> camera_items_;  // owned items
  std::unordered_map<CameraMenuItem*, SceneObject*> camera_item_objects_;
  glm::vec3 focus_target_{0.0f};
  glm::vec3 focus_start_{0.0f};
  double focus_progress_ = 0.0;
  QTimer* focus_timer_ = nullptr;
  float orbit_speed_ = 0.25f;
  float pan_speed_ = 0.01f;
  float zoom_speed_ = 0.001f;
  // In the scene's sets, for this view and its gizmo manager; declared last, so they go first.
  std::vector<ScopedConnection> scene_connections_;
};
