// The editor's long-lived OpenGL context is one of its own, in the group of Qt's shared context:
// Qt composes the widgets' images with that one, which is never made current on any surface,
// neither at start-up nor while an import's progress dialog handles events.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QProgressDialog>
#include <QTest>

#include <fstream>
#include <string>

#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "scenewindow/scene_window.h"
#include "widgets/import_progress_dialog.h"

namespace {

class MainWindowContextTest : public MainWindowFileDialogTest {
 protected:
  // Qt's shared context has no surface and is not current; the current one shares with it.
  static void ExpectQtsContextUntouched() {
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->surface(), nullptr);
    QOpenGLContext* current = QOpenGLContext::currentContext();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, shared);
    EXPECT_TRUE(QOpenGLContext::areSharing(current, shared));
  }
};

TEST_F(MainWindowContextTest, QtsSharedContextIsNeverMadeCurrent) {
  {
    SCOPED_TRACE("after start-up");
    ExpectQtsContextUntouched();
  }
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));

  // A scene whose mesh is imported by the helper.
  const std::string mesh = folder_.path().toStdString() + "/triangle.obj";
  std::ofstream(mesh, std::ios::binary) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const std::string scene = folder_.path().toStdString() + "/triangle.yaml";
  std::ofstream(scene, std::ios::binary)
      << "Name: Triangle\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
         "    Triangle: " << mesh << "\nHierarchy: {}\n";
  Pick("Open Scene", QString::fromStdString(scene));
  ASSERT_EQ(window_->GetScenePath(), scene);
  {
    SCOPED_TRACE("after an import");
    ExpectQtsContextUntouched();
  }

  // A long import's progress dialog, handling events while the views repaint.
  ImportProgressDialog dialog(window_);
  ImportHelper::Progress progress;
  progress.label = "slow.ply";
  progress.total = 1;
  progress.elapsed_seconds = 2;
  for (int round = 0; round < 3; ++round) {
    for (SceneWindow* view : window_->GetSceneWindows()) view->update();
    dialog.OnProgress(progress);
  }
  ASSERT_NE(dialog.GetDialog(), nullptr);
  EXPECT_TRUE(dialog.GetDialog()->isVisible());
  progress.done = true;
  dialog.OnProgress(progress);
  {
    SCOPED_TRACE("after the progress dialog");
    ExpectQtsContextUntouched();
  }
  window_->hide();
}

}  // namespace
