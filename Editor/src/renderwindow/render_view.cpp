#include "renderwindow/render_view.h"

#include "opengl/gl_renderer.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>

RenderView::RenderView(QWidget* parent)
    : QOpenGLWidget(parent), renderer_(std::make_unique<GLRenderer>()) {
  renderer_->show_lights_ = false;
  renderer_->show_cameras_ = false;
  renderer_->show_colliders_ = false;
}

RenderView::~RenderView() {
  // The renderer's GPU copies are released with a context of the share group current; before
  // the first initializeGL there is no context and the cache is empty.
  makeCurrent();
  renderer_.reset();
  doneCurrent();
}

void RenderView::SetSource(Scene* scene, SceneObject* camera) {
  scene_ = scene;
  render_camera_ = camera;
}

bool RenderView::SaveFrame(Scene& scene, SceneObject& camera, const std::string& base) {
  SetSource(&scene, &camera);
  update();
  QCoreApplication::processEvents();
  QImage frame = grabFramebuffer();
  if (frame.isNull()) return false;
  const Camera* lens = camera.GetComponent<Camera>(ComponentType::Camera);
  if (lens != nullptr) {
    // On a high-density screen the framebuffer holds more pixels than the render size.
    const QSize size(lens->render_width_.Get(), lens->render_height_.Get());
    if (frame.size() != size && !size.isEmpty()) {
      frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  return frame.save(QString::fromStdString(base + ".png"));
}

void RenderView::initializeGL() { renderer_->Initialize(); }

void RenderView::paintGL() {
  if (scene_ == nullptr || render_camera_ == nullptr) return;
  renderer_->Clear();
  renderer_->Setup(*scene_);
  Camera* camera = render_camera_->GetComponent<Camera>(ComponentType::Camera);
  if (camera == nullptr) return;
  const glm::mat4 view = glm::inverse(render_camera_->GetTransform()->GetMatrix());
  const glm::vec2 screen(static_cast<float>(camera->render_width_.Get()),
                         static_cast<float>(camera->render_height_.Get()));
  renderer_->RenderNode(*scene_->GetSceneRoot(), view, camera->projection_, screen);
}
