// A scene load that waits on import helpers for more than a second shows a progress dialog
// naming the file being read, and the window goes on handling its events meanwhile (but no user
// input: the end-to-end tests send that through the X server).
#include <gtest/gtest.h>

#include <QAction>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <string>
#include <vector>

#include "import_limits.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "resource/mesh_import_process.h"
#include "widgets/import_progress_dialog.h"
#include "widgets/user_input_drop.h"

namespace {

class ImportProgressDialogTest : public MainWindowFileDialogTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = folder_.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The labels of the visible progress dialogs, looked at every 50 ms while the test runs.
  void Watch() {
    watcher_.setInterval(50);
    QObject::connect(&watcher_, &QTimer::timeout, [this] {
      ++ticks_;
      for (QProgressDialog* dialog : window_->findChildren<QProgressDialog*>()) {
        if (!dialog->isVisible()) continue;
        labels_.push_back(dialog->labelText().toStdString());
        maxima_.push_back(dialog->maximum());
      }
    });
    watcher_.start();
  }

  QTimer watcher_;
  int ticks_ = 0;
  std::vector<std::string> labels_;
  std::vector<int> maxima_;  // of the progress bar, alongside the labels
};

TEST_F(ImportProgressDialogTest, ALongLoadShowsTheFileBeingRead) {
  const MeshImportProcess::Limits previous = MeshImportProcess::GetLimits();
  MeshImportProcess::Limits limits = previous;
  // The looping file ends here: the dialog, shown after a second, is up for three more.
  limits.wall_seconds = 4;
  limits.cpu_seconds = 30;
  MeshImportProcess::SetLimits(limits);
  const ScopedStuckImports stuck;
  const std::string loop = Write("loop.obj", kStuckMeshText);
  const std::string scene =
      Write("slow.yaml", "Name: Slow\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n"
                         "  Meshes:\n    Loop: " + loop + "\nHierarchy: {}\n");
  Scene* before = window_->GetScene();
  Watch();
  Pick("Open Scene", QString::fromStdString(scene));
  const int ticks_during_load = ticks_;
  watcher_.stop();
  MeshImportProcess::SetLimits(previous);

  EXPECT_NE(window_->GetScene(), before);
  EXPECT_EQ(window_->GetScenePath(), scene);
  // The timer ran during the load (the window was not frozen), and the dialog it saw named the
  // looping file; afterwards the dialog is gone.
  EXPECT_GE(ticks_during_load, 5);
  ASSERT_FALSE(labels_.empty());
  EXPECT_EQ(labels_.back(), "Reading \"" + loop + "\"");
  // The only file of the load has nothing to count: the bar shows that it is busy, not 0 %.
  for (int maximum : maxima_) EXPECT_EQ(maximum, 0);
  for (QProgressDialog* dialog : window_->findChildren<QProgressDialog*>())
    EXPECT_FALSE(dialog->isVisible());
}

// A quick load shows nothing.
TEST_F(ImportProgressDialogTest, AQuickLoadShowsNoDialog) {
  const std::string mesh = Write("triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string scene =
      Write("quick.yaml", "Name: Quick\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n"
                          "  Meshes:\n    Triangle: " + mesh + "\nHierarchy: {}\n");
  Watch();
  Pick("Open Scene", QString::fromStdString(scene));
  watcher_.stop();
  EXPECT_EQ(window_->GetScenePath(), scene);
  EXPECT_TRUE(labels_.empty());
}

// A view painted while the dialog waits makes its own context current; the import goes on with
// the one it had (the load compiles shader programs with it).
TEST(ImportProgressDialogContext, TheCurrentContextIsPutBack) {
  QOpenGLContext context;
  context.setShareContext(QOpenGLContext::globalShareContext());
  ASSERT_TRUE(context.create());
  QOffscreenSurface surface;
  surface.create();
  ASSERT_TRUE(context.makeCurrent(&surface));

  int paints = 0;
  class View : public QOpenGLWidget {
   public:
    explicit View(int* paints) : paints_(paints) {}
    void paintGL() override { ++*paints_; }
    int* paints_;
  } view(&paints);
  view.resize(64, 64);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(context.makeCurrent(&surface));
  const int before = paints;

  QWidget parent;
  ImportProgressDialog dialog(&parent);
  ImportHelper::Progress progress;
  progress.label = "slow.ply";
  progress.total = 1;
  progress.elapsed_seconds = 2;
  view.update();
  dialog.OnProgress(progress);
  EXPECT_GT(paints, before);
  EXPECT_EQ(QOpenGLContext::currentContext(), &context);
  EXPECT_EQ(context.surface(), &surface);
  progress.done = true;
  dialog.OnProgress(progress);
  context.doneCurrent();
}

// While an import waits, input that reaches the application is dropped, not held for later;
// timers and paints go on. After the import, input works again.
TEST(ImportProgressDialogInput, InputDuringAnImportIsDroppedNotDeferred) {
  QWidget parent;
  QPushButton button("Cube", &parent);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(0);
  const auto post_click = [&button] {
    const QPoint centre = button.rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(&button, new QMouseEvent(type, centre, button.mapToGlobal(centre),
                                                           Qt::LeftButton, Qt::LeftButton,
                                                           Qt::NoModifier));
    }
    QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space,
                                                       Qt::NoModifier, " "));
    QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space,
                                                       Qt::NoModifier, " "));
  };

  ImportProgressDialog dialog(&parent);
  ImportHelper::Progress progress;
  progress.label = "slow.ply";
  progress.total = 1;
  progress.elapsed_seconds = 0.2;
  post_click();
  dialog.OnProgress(progress);
  EXPECT_GT(ticks, 0);
  // After the last report, while the command goes on: dropped when the command is done.
  post_click();
  progress.done = true;
  dialog.OnProgress(progress);
  UserInputDrop::DropQueued();
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);

  QTest::qWait(100);
  post_click();
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 2);  // the click and the space key
}

// The bar counts the files of a load of several, and shows that it is busy while the only file
// of one is read.
TEST(ImportProgressDialogBar, BusyForOneFileCountingForSeveral) {
  QWidget parent;
  ImportProgressDialog dialog(&parent);
  struct Case {
    std::size_t finished, total;
    int maximum, value;
  };
  for (const Case& c : {Case{0, 1, 0, 0}, Case{2, 5, 5, 2}, Case{0, 1, 0, 0}}) {
    ImportHelper::Progress progress;
    progress.label = "slow.ply";
    progress.finished = c.finished;
    progress.total = c.total;
    progress.elapsed_seconds = 2;
    dialog.OnProgress(progress);
    ASSERT_NE(dialog.GetDialog(), nullptr);
    EXPECT_TRUE(dialog.GetDialog()->isVisible());
    EXPECT_EQ(dialog.GetDialog()->minimum(), 0);
    EXPECT_EQ(dialog.GetDialog()->maximum(), c.maximum);
    if (c.maximum > 0) {
      EXPECT_EQ(dialog.GetDialog()->value(), c.value);
    }
  }
  ImportHelper::Progress done;
  done.done = true;
  dialog.OnProgress(done);
  EXPECT_FALSE(dialog.GetDialog()->isVisible());
}

TEST(ImportProgressDialogLabel, NamesTheFileAndCountsSeveral) {
  ImportHelper::Progress one;
  one.label = "meshes/pond.0.ply";
  one.total = 1;
  EXPECT_EQ(ImportProgressDialog::Label(one).toStdString(), "Reading \"meshes/pond.0.ply\"");
  ImportHelper::Progress several = one;
  several.finished = 2;
  several.total = 5;
  EXPECT_EQ(ImportProgressDialog::Label(several).toStdString(),
            "Reading \"meshes/pond.0.ply\" (2 of 5 files done)");
}

}  // namespace
