#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "mainwindow/main_window.h"
#include "widget_test_support.h"
#include "widgets/file_picker.h"

// One main window for a whole suite, made before its first test and deleted after its last.
class MainWindowSuiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = new MainWindow(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  static inline MainWindow* window_ = nullptr;
};

// The suite's window, where every test starts from a new default scene, with a temporary folder
// to pick files in through the real file dialogs and the file pickers' last folder put back
// afterwards.
class MainWindowFileDialogTest : public MainWindowSuiteTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    saved_last_path_ = FilePicker::LastPath;
    window_->NewScene();
  }
  void TearDown() override { FilePicker::LastPath = saved_last_path_; }

  // Triggers `action` and picks `file` in the file dialog it opens (cancels for an empty name);
  // `caption`, when given, receives the dialog's title. The dialog must not be left open.
  static void Pick(const char* action, const QString& file, QString* caption = nullptr) {
    bool left_open = false;
    RunOnNextModal(
        [file, caption](QDialog& dialog) {
          auto& files = static_cast<QFileDialog&>(dialog);
          if (caption != nullptr) *caption = files.windowTitle();
          if (file.isEmpty()) {
            files.reject();
            return;
          }
          files.selectFile(file);
          dialog.accept();
        },
        &left_open);
    window_->GetActions()[action]->trigger();
    EXPECT_FALSE(left_open);
  }

  // Triggers `action` and returns whether it opened a file dialog (which is then cancelled).
  static bool AsksForAFile(const char* action) {
    bool asked = false;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&asked] {
      if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        asked = true;
        files->reject();
      }
    });
    probe.start();
    window_->GetActions()[action]->trigger();
    return asked;
  }

  QTemporaryDir folder_;
  QString saved_last_path_;
};
