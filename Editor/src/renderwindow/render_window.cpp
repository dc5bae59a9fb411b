/*
 * Runs a modal movie-frame export. CanExport checks the render camera, the settings and the GL
 * size limit. exec then shows the dialog, steps the scene one frame at a time and has the render
 * view save each frame, until all frames are written, a frame fails or running_ is cleared. reject
 * and closeEvent clear running_ while SaveFrame processes events. When exec returns,
 * CurrentContextRestorer makes the caller's GL context current again.
 */
#include "renderwindow/render_window.h"

#include "logger.h"
#include "opengl/render_target.h"
#include "renderwindow/animation_settings.h"
#include "renderwindow/movie_frame_name.h"
#include "renderwindow/ui_render_window.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

#include <QCloseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QString>
#include <QSurface>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Every refusal goes to the error log, prefixed with the same sentence.
void Refuse(const std::string& reason) {
  Debug::Log.WriteLine("Cannot save movie frames. " + reason, Priority::Error);
}

// Makes the context that was current before the export current again when the export ends: the
// render view's context is current after every frame, and the caller's scene work expects its own.
class CurrentContextRestorer {
 public:
  // Records the context current at construction and its surface, which may both be null.
  CurrentContextRestorer()
      : context_(QOpenGLContext::currentContext()),
        surface_(context_ != nullptr ? context_->surface() : nullptr) {}
  ~CurrentContextRestorer() {
    if (context_ != nullptr && surface_ != nullptr) context_->makeCurrent(surface_);
  }
  CurrentContextRestorer(const CurrentContextRestorer&) = delete;
  CurrentContextRestorer& operator=(const CurrentContextRestorer&) = delete;

 private:
  // QPointer becomes null if that context is destroyed during the export, so the destructor then
  // makes nothing current.
  QPointer<QOpenGLContext> context_;
  QSurface* surface_;
};

// An export the user stopped by closing the dialog: the status bar says how far it came and where
// the frames written, which stay, are.
void ReportStop(const std::string& base, uint64_t written, uint64_t frames) {
  // For example, 3 of 10 frames written to base "out" gives "3 of 10 frames written, from
  // "out_00000.png" to "out_00002.png"".
  std::string text = "Saving movie frames stopped: ";
  if (written == 0) {
    text += "none of the " + std::to_string(frames) + " frames written.";
  } else {
    text += std::to_string(written) + " of " + std::to_string(frames) + " frames written, ";
    text += written == 1 ? "\"" + MovieFrameName(base, 0) + "\"."
                         : "from \"" + MovieFrameName(base, 0) + "\" to \"" +
                               MovieFrameName(base, written - 1) + "\".";
  }
  Debug::Log.WriteLine(text, Priority::Status);
}

}  // namespace

RenderWindow::RenderWindow(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_RenderWindow>()), render_view_(this) {
  ui_->setupUi(this);
  ui_->render_view_cont_layout->addWidget(&render_view_);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setSizeGripEnabled(false);
  setModal(true);
}

RenderWindow::~RenderWindow() = default;

// Checks run in order and stop at the first failure: render camera, non-zero fps and length,
// positive render size, then the GL size limit.
bool RenderWindow::CanExport(Scene& scene, const AnimationSettings& settings) const {
  SceneObject* camera_object = scene.GetRenderCam();
  if (camera_object == nullptr) {
    Refuse("No Render Cam found.");
    return false;
  }
  if (settings.fps == 0 || settings.length == 0) {
    Refuse("FPS or Animation Length cannot be 0.");
    return false;
  }
  const Camera* camera = camera_object->GetComponent<Camera>(ComponentType::Camera);
  const int width = camera->render_width_.Get();
  const int height = camera->render_height_.Get();
  if (!(width > 0 && height > 0)) {
    Refuse("Width or Height cannot be 0.");
    return false;
  }
  // The view's framebuffer holds the render size times the screen's pixel ratio.
  const RenderSizeLimit limit = MaxRenderSize();
  if (limit.IsKnown()) {
    // The ratio is never taken below 1. For example, a limit of 8192 x 8192 on a screen with ratio
    // 2 allows at most 4096 x 4096.
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 1.0);
    const int max_width = static_cast<int>(std::floor(limit.width / ratio));
    const int max_height = static_cast<int>(std::floor(limit.height / ratio));
    if (width > max_width || height > max_height) {
      Refuse("The render size " + std::to_string(width) + " x " + std::to_string(height) +
             " is larger than this GL can draw (" + std::to_string(max_width) + " x " +
             std::to_string(max_height) + ").");
      return false;
    }
  }
  return true;
}

int RenderWindow::exec(Scene& scene, const AnimationSettings& settings) {
  // A second call while the loop runs is refused before the scene or the view is touched.
  if (running_) {
    Refuse("An export is already running.");
    return Refused;
  }
  if (!CanExport(scene, settings)) return Refused;
  SceneObject* camera_object = scene.GetRenderCam();
  const Camera* camera = camera_object->GetComponent<Camera>(ComponentType::Camera);
  const int width = camera->render_width_.Get();
  const int height = camera->render_height_.Get();

  // Declared before any GL work, so its destructor restores the caller's context after all of the
  // cleanup below.
  CurrentContextRestorer restorer;
  running_ = true;
  // Showing and resizing paint the view: it must already know what to draw.
  render_view_.SetSource(&scene, camera_object);
  show();
  // Fixes the view at the render size, and adjustSize fits the dialog around it.
  render_view_.setFixedSize(width, height);
  adjustSize();

  scene.Start();
  // The product of two 32-bit counts does not wrap in 64 bits.
  const uint64_t frames = static_cast<uint64_t>(settings.length) * settings.fps;
  const double step = 1.0 / settings.fps;
  double time = 0.0;
  Result result = Ran;
  uint64_t written = 0;
  // running_ is re-read on every frame, because SaveFrame's event processing can run reject or
  // closeEvent, which clear it.
  for (uint64_t i = 0; i < frames && running_; ++i) {
    scene.UpdatePrepass();
    scene.Update(static_cast<float>(time), static_cast<float>(step));
    const std::string problem =
        render_view_.SaveFrame(scene, *camera_object, MovieFrameStem(settings.base_path, i));
    if (!problem.empty()) {
      Refuse(problem);
      result = WriteFailed;
      break;
    }
    ++written;
    setWindowTitle(QString("Saving frames (%1 of %2)").arg(i).arg(frames));
    time += step;
  }

  // Cleanup runs on every path out of the loop. The source is cleared before hide, so no later
  // paint reaches the scene.
  running_ = false;
  scene.Stop();
  scene.Reset();
  render_view_.SetSource(nullptr, nullptr);
  hide();
  // Reports only a stop by the user. A write failure sets WriteFailed and has already been logged.
  if (result == Ran && written < frames) ReportStop(settings.base_path, written, frames);
  return result;
}

// Escape comes here; clearing running_ ends the loop after the current frame.
void RenderWindow::reject() {
  running_ = false;
  QDialog::reject();
}

// Closing the window stops the export the same way as Escape.
void RenderWindow::closeEvent(QCloseEvent* event) {
  running_ = false;
  QDialog::closeEvent(event);
}
