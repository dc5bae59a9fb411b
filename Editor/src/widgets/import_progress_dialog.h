#pragma once

#include <QString>

#include <memory>

#include "callback_set.h"
#include "resource/import_helper.h"

class QProgressDialog;
class QWidget;

// Shows a progress dialog naming the file being read while the import helpers of a scene load or
// an import command run for longer than about a second, and keeps the window painted meanwhile.
//
// It follows ImportHelper's progress callbacks, which fire on the GUI thread from inside the
// waiting import. There it processes pending events except user input, so no command can start
// while a load is half done (clicks and keys wait until the import is over), and it puts the
// OpenGL context that was current back afterwards: the load goes on compiling shader programs
// with it, while the views' paints make their own contexts current.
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

 private:
  QWidget* parent_;
  // Made when first needed: a QProgressDialog shows itself a few seconds after it is made.
  std::unique_ptr<QProgressDialog> dialog_;
  ScopedConnection connection_;
};
