#pragma once

#include <QOpenGLWidget>

#include <memory>
#include <string>

class GLRenderer;
class Scene;
class SceneObject;

// The OpenGL widget of the frame export: draws the scene through a render camera's own view and
// projection, without editor gizmos, and writes one frame to an image file on request.
//
// `scene_` and `render_camera_` are not owned. The export sets them before the view is shown or
// resized and clears them when it ends, so that no paint ever reaches a scene that is gone; while
// either is null a paint draws nothing.
class RenderView : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit RenderView(QWidget* parent = nullptr);
  ~RenderView() override;

  // What the next paint draws; null for either draws nothing. A texture input that names no
  // texture shows the scene's default texture, as in the views.
  void SetSource(Scene* scene, SceneObject* camera);
  Scene* GetScene() const { return scene_; }
  SceneObject* GetRenderCamera() const { return render_camera_; }
  const GLRenderer& GetRenderer() const { return *renderer_; }

  // Draws the scene through the camera's object and saves the frame to base + ".png" (UTF-8
  // path). Processes pending events once, so a close or Escape during an export is seen between
  // frames. Returns why the frame was not drawn or written (one sentence), or an empty text when
  // it was written.
  std::string SaveFrame(Scene& scene, SceneObject& camera, const std::string& base);

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  std::unique_ptr<GLRenderer> renderer_;
  Scene* scene_ = nullptr;
  SceneObject* render_camera_ = nullptr;
  // What the last paint found: whether it drew; whether the widget's framebuffer could not be
  // drawn into, and then its status (empty when the widget had no framebuffer of its own).
  bool painted_ = false;
  bool framebuffer_refused_ = false;
  std::string framebuffer_status_;
};
