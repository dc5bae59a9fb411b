#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "animation/curves_plot.h"
#include "mainwindow/main_window.h"
#include "scene/scene.h"
#include "scenewindow/scene_window.h"
#include "widget_test_support.h"
#include "widgets/menu_tool_button.h"

namespace {

// Counts, while installed, the repaints of top-level windows (each composes the whole window,
// its GL views included) and the layout requests delivered.
class EventCounter : public QObject {
 public:
  int repaints = 0;
  int layout_requests = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      ++repaints;
    } else if (event->type() == QEvent::LayoutRequest) {
      ++layout_requests;
    }
    return false;
  }
};

// Counts, while installed, the layout requests delivered to each of the given widgets.
class LayoutRequestsTo : public QObject {
 public:
  explicit LayoutRequestsTo(std::vector<QWidget*> widgets)
      : widgets_(std::move(widgets)), counts_(widgets_.size(), 0) {}
  const std::vector<int>& Counts() const { return counts_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::LayoutRequest) return false;
    for (std::size_t i = 0; i < widgets_.size(); ++i)
      if (watched == widgets_[i]) ++counts_[i];
    return false;
  }

 private:
  std::vector<QWidget*> widgets_;
  std::vector<int> counts_;
};

// The editor's window on screen at the executable's size, single-view layout.
class MainWindowRepaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new MainWindow();
    window_->resize(1400, 900);
    window_->show();
    exposed_ = QTest::qWaitForWindowExposed(window_);
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(exposed_);
    Drain();
  }

  // Processes events until a few rounds in a row find nothing to do.
  static void Drain() {
    QElapsedTimer timer;
    timer.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int quiet = 0; quiet < 3 && timer.elapsed() < 20000;) {
      QCoreApplication::sendPostedEvents();
      quiet = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
    }
  }

  // Picks `path` in a file dialog. The name is typed, as a user would: selectFile leaves the
  // name field alone while it has the focus.
  static void Choose(QDialog& dialog, const QString& path) {
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(path);
    else
      static_cast<QFileDialog&>(dialog).selectFile(path);
    dialog.accept();
  }

  static std::vector<int> PaintCounts() {
    std::vector<int> counts;
    for (SceneWindow* view : window_->GetSceneWindows()) counts.push_back(view->GetPaintCount());
    return counts;
  }

  static MainWindow* window_;
  static bool exposed_;
};

MainWindow* MainWindowRepaint::window_ = nullptr;
bool MainWindowRepaint::exposed_ = false;

// A new scene, made or opened, reaches the screen in one repaint of the window: every layout it
// changed is settled when the command returns, the curve plot is drawn once, and the one shown
// view paints the new scene once while the hidden ones do not paint.
TEST_F(MainWindowRepaint, ANewSceneIsShownByOneRepaint) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("saved.yaml");
  RunOnNextModal([path](QDialog& dialog) { Choose(dialog, path); });
  window_->SaveSceneAs();
  ASSERT_EQ(window_->GetScenePath(), path.toStdString());
  Drain();

  struct Case {
    const char* name;
    std::function<void()> command;
    const char* scene_name;
  };
  const Case cases[] = {
      {"New Scene", [] { window_->GetActions()["New Scene"]->trigger(); }, "Untitled Scene"},
      {"Open Scene",
       [path] {
         RunOnNextModal([path](QDialog& dialog) { Choose(dialog, path); });
         window_->OpenScene();
       },
       "saved"},
      {"New Scene again", [] { window_->NewScene(); }, "Untitled Scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> before = PaintCounts();
    QSignalSpy replots(window_->GetAnimationWidget().GetCurvesPlot(), &QCustomPlot::afterReplot);
    c.command();
    ASSERT_EQ(window_->GetScene()->GetName(), c.scene_name);
    EXPECT_EQ(replots.count(), 1);

    EventCounter counter;
    qApp->installEventFilter(&counter);
    Drain();
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.repaints, 1);
    EXPECT_EQ(counter.layout_requests, 0) << "a layout was left for later";

    const std::vector<int> after = PaintCounts();
    const std::vector<SceneWindow*>& views = window_->GetSceneWindows();
    for (std::size_t i = 0; i < views.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(views[i]->GetScene(), window_->GetScene());
      EXPECT_EQ(after[i] - before[i], views[i]->IsShown() ? 1 : 0);
    }
  }
}

// A new scene gives views 0, 2 and 3 the Z, X and Y presets and leaves view 1 in perspective. A
// camera button that ends on the action it showed before is not touched on the way (neither it
// nor its toolbar lays itself out again); one that ends elsewhere shows where it ended.
TEST_F(MainWindowRepaint, ANewSceneTouchesOnlyTheCameraButtonsThatChange) {
  const std::vector<SceneWindow*>& views = window_->GetSceneWindows();
  ASSERT_EQ(views.size(), 4u);
  // The window on screen first: a busy display may expose it only now.
  QElapsedTimer shown;
  shown.start();
  const auto painted = [&views] {
    for (SceneWindow* view : views)
      if (view->GetPaintCount() > 0) return true;
    return false;
  };
  while (!painted() && shown.elapsed() < 10000) {
    QTest::qWait(10);
    Drain();
  }
  ASSERT_TRUE(painted());
  const QString presets[] = {"Orthographic Z", "Perspective", "Orthographic X", "Orthographic Y"};
  struct Case {
    const char* name;
    bool split;
    std::function<void()> before;  // what the user did to the views since the last new scene
    std::vector<int> changed;      // the views whose buttons show another action afterwards
  };
  const Case cases[] = {
      {"split screen, presets kept", true, [] {}, {}},
      {"split screen, presets changed", true,
       [&views] {
         views[1]->SetOrthoX();
         views[2]->SetPerspective();
       },
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.split)
      window_->ShowSplit();
    else
      window_->HideSplit();
    window_->NewScene();
    Drain();
    c.before();
    Drain();

    std::vector<QWidget*> watched;
    for (SceneWindow* view : views) {
      watched.push_back(view->GetToolbar());
      watched.push_back(view->GetCameraButton());
    }
    LayoutRequestsTo requests(watched);
    qApp->installEventFilter(&requests);
    window_->GetActions()["New Scene"]->trigger();
    Drain();
    qApp->removeEventFilter(&requests);

    for (std::size_t i = 0; i < views.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(views[i]->GetCameraButton()->defaultAction()->text(), presets[i]);
      const bool changed =
          std::find(c.changed.begin(), c.changed.end(), static_cast<int>(i)) != c.changed.end();
      if (changed) {
        EXPECT_GT(requests.Counts()[2 * i], 0) << "the toolbar fits the button's new face";
      } else {
        EXPECT_EQ(requests.Counts()[2 * i], 0) << "toolbar";
        EXPECT_EQ(requests.Counts()[2 * i + 1], 0) << "button";
      }
    }
  }
  window_->HideSplit();
  Drain();
}

}  // namespace
