#pragma once

#include <QString>

#include <memory>

#include "callback_set.h"
#include "resource/import_helper.h"

class QObject;
class QProgressDialog;
class QWidget;

// Keeps the window painted while the import helpers of a scene load or an import command run,
// and shows a progress dialog naming the file being read once they have run for about a second.
//
// It follows ImportHelper's progress callbacks, which fire on the GUI thread from inside the
// waiting import, every tenth of a second. There it processes pending events with all user
// input dropped (UserInputDrop): no command can start while a load is half done, and nothing the
// user clicked or typed meanwhile is replayed after it (the command drops what comes while it
// goes on without waiting). A close request is an event like a paint: the main window holds it
// until its command is done. Afterwards the OpenGL context that was
// current is put back: the load goes on compiling shader programs with it, while the views'
// paints make their own contexts current.
class ImportProgressDialog {
 public:
  // How long an import runs before the dialog shows.
  static constexpr double kShowAfterSeconds = 1.0;

  explicit ImportProgressDialog(QWidget* parent);
  ~ImportProgressDialog();
  ImportProgressDialog(const ImportProgressDialog&) = delete;
  ImportProgressDialog& operator=(const ImportProgressDialog&) = delete;

  void OnProgress(const ImportHelper::Progress& progress);

  // The dialog's text for a report: "Reading \"path\"" and, for several files, how many are done.
  static QString Label(const ImportHelper::Progress& progress);

  // The dialog, once it was shown; for tests.
  QProgressDialog* GetDialog() const { return dialog_.get(); }

 private:
  QWidget* parent_;
  // Made when first needed: a QProgressDialog shows itself a few seconds after it is made.
  std::unique_ptr<QProgressDialog> dialog_;
  // Keeps the dialog from being closed while it shows.
  std::unique_ptr<QObject> close_guard_;
  ScopedConnection connection_;
};
