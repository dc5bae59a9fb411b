#pragma once

#include <QDialog>

#include <memory>

#include "renderwindow/render_view.h"

class QCloseEvent;
class Scene;
class Ui_RenderWindow;
struct AnimationSettings;

// The modal dialog that renders a scene's animation through its render camera, one PNG image per
// frame, showing its progress in the title. Hidden except while an export runs.
//
// The export runs synchronously on the GUI thread; the only events processed during it are those
// of each frame's save, so closing the dialog or pressing Escape stops it after the current frame.
// A stopped export keeps the frames written and says on the status line (Priority::Status) how
// many of how many were written, and where.
// While IsRunning() is true the export alone steps the scene: playback must not update it.
class RenderWindow : public QDialog {
  Q_OBJECT

 public:
  // What exec reports.
  enum Result : int {
    Ran = 0,          // every frame written, or stopped by closing the dialog
    Refused = 1,      // nothing to export; nothing written, playback state untouched
    WriteFailed = 2,  // stopped at the first frame that could not be drawn or written
  };

  explicit RenderWindow(QWidget* parent = nullptr);
  ~RenderWindow() override;

  // Whether the scene's animation can be exported with these settings, whatever the base path:
  // a render camera, a frame rate and length other than 0, and a render size of at least 1 x 1
  // that the GL can draw. Logs why not as exec's refusals are logged and returns false.
  bool CanExport(Scene& scene, const AnimationSettings& settings) const;

  using QDialog::exec;
  // Writes the frames of settings.length seconds at settings.fps through the scene's render
  // camera (Scene::GetRenderCam), then stops and resets the scene's particle simulation. Refuses
  // what CanExport refuses; a frame that cannot be drawn or written stops it, logged with why.
  virtual int exec(Scene& scene, const AnimationSettings& settings);

  // True only inside the export loop.
  bool IsRunning() const { return running_; }

 public slots:
  // Escape ends the export as closing does.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui_RenderWindow> ui_;
  RenderView render_view_;
  bool running_ = false;
};
