#include "renderwindow/render_view.h"

#include "opengl/gl_renderer.h"
#include "opengl/render_target.h"
#include "resource/asset_manager.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QImage>
#include <QImageWriter>
#include <QOpenGLContext>
#include <QSize>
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

namespace {

// Writes the frame as a PNG file; returns why it could not, or an empty text.
std::string WriteFrame(const QImage& frame, const std::string& name) {
  const auto refusal = [&name](const QString& reason) {
    return "Could not write \"" + name + "\": " + reason.toStdString() + ".";
  };
  QFile file(QString::fromStdString(name));
  if (!file.open(QIODevice::WriteOnly)) return refusal(file.errorString());
  QImageWriter writer(&file, "png");
  if (!writer.write(frame)) {
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : writer.errorString();
    file.remove();  // no half-written frame stays
    return refusal(reason);
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    const QString reason = file.errorString();
    file.remove();
    return refusal(reason);
  }
  return std::string();
}

std::string SizeText(const QSize& size) {
  return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

}  // namespace

void RenderView::SetSource(Scene* scene, SceneObject* camera) {
  scene_ = scene;
  render_camera_ = camera;
  renderer_->default_texture_ =
      scene != nullptr ? scene->GetAssetManager().GetDefaultTexture() : nullptr;
}

std::string RenderView::SaveFrame(Scene& scene, SceneObject& camera, const std::string& base) {
  SetSource(&scene, &camera);
  update();
  QCoreApplication::processEvents();
  painted_ = false;
  framebuffer_refused_ = false;
  framebuffer_status_.clear();
  QImage frame = grabFramebuffer();
  const Camera* lens = camera.GetComponent<Camera>(ComponentType::Camera);
  const QSize size = lens != nullptr
                         ? QSize(lens->render_width_.Get(), lens->render_height_.Get())
                         : QSize();
  if (context() == nullptr || !context()->isValid()) {
    return "No OpenGL context could be made to draw the frames.";
  }
  if (framebuffer_refused_) {
    return "The GL could not make a framebuffer of " + SizeText(size) + " to draw the frame in" +
           (framebuffer_status_.empty() ? "" : " (" + framebuffer_status_ + ")") + ".";
  }
  if (!painted_ || frame.isNull()) {
    return "The GL could not draw a frame of " + SizeText(size) + ".";
  }
  // On a high-density screen the framebuffer holds more pixels than the render size.
  if (frame.size() != size && !size.isEmpty()) {
    frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return WriteFrame(frame, base + ".png");
}

void RenderView::initializeGL() { renderer_->Initialize(); }

void RenderView::paintGL() {
  if (scene_ == nullptr || render_camera_ == nullptr) return;
  // The widget draws into a framebuffer of its own; where the GL could not make one (a size it
  // does not take, no memory left), Qt leaves the window's framebuffer bound instead.
  if (defaultFramebufferObject() != 0) framebuffer_status_ = DrawFramebufferProblem();
  framebuffer_refused_ = defaultFramebufferObject() == 0 || !framebuffer_status_.empty();
  if (framebuffer_refused_) return;
  painted_ = true;
  renderer_->Clear();
  renderer_->Setup(*scene_);
  Camera* camera = render_camera_->GetComponent<Camera>(ComponentType::Camera);
  if (camera == nullptr) return;
  const glm::mat4 view = glm::inverse(render_camera_->GetTransform()->GetMatrix());
  const glm::vec2 screen(static_cast<float>(camera->render_width_.Get()),
                         static_cast<float>(camera->render_height_.Get()));
  renderer_->RenderNode(*scene_->GetSceneRoot(), view, camera->projection_, screen);
}
