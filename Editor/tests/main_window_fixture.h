#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QOpenGLContext>
#include <QString>
#include <QSurface>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mainwindow/main_window.h"
#include "scenewindow/scene_window.h"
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

// The window shown on screen, for tests that look at what a view draws.
class MainWindowShownTest : public MainWindowFileDialogTest {
 protected:
  static void SetUpTestSuite() {
    MainWindowFileDialogTest::SetUpTestSuite();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }

  static void Flush() {
    for (int i = 0; i < 2; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  static SceneWindow* ShownView() {
    for (SceneWindow* view : window_->GetSceneWindows()) {
      if (view->IsShown()) return view;
    }
    return nullptr;
  }

  // What `view` shows through `camera`.
  static QImage ThroughView(SceneWindow& view, SceneObject* camera) {
    view.SetRenderCam(camera);
    view.Redraw();
    Flush();
    // The grab leaves the view's context current; the window works with its own hidden one.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previous_surface = previous != nullptr ? previous->surface() : nullptr;
    const QImage shown = view.grabFramebuffer();
    if (previous != nullptr) previous->makeCurrent(previous_surface);
    view.SetRenderCam(nullptr);
    return shown;
  }
};
