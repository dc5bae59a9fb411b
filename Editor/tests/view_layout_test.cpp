#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "mainwindow/main_window.h"
#include "scene/components/sphere.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "scenewindow/mouse_mode.h"
#include "scenewindow/scene_window.h"

namespace {

// Live GL objects of the kinds a view makes, counted in the current context: textures,
// renderbuffers, buffers and programs of its whole share group, vertex arrays and framebuffers of
// the context itself.
std::map<std::string, int> LiveGLNames() {
  QOpenGLFunctions_4_0_Core* gl =
      QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_4_0_Core>();
  // Names are handed out in rising order, so a fresh one is past every name in use; the margin
  // covers a driver that hands freed names out again.
  GLuint probe[3] = {};
  gl->glGenTextures(1, &probe[0]);
  gl->glGenBuffers(1, &probe[1]);
  gl->glGenRenderbuffers(1, &probe[2]);
  const GLuint program = gl->glCreateProgram();
  GLuint last = program;
  for (GLuint name : probe) last = std::max(last, name);
  gl->glDeleteTextures(1, &probe[0]);
  gl->glDeleteBuffers(1, &probe[1]);
  gl->glDeleteRenderbuffers(1, &probe[2]);
  gl->glDeleteProgram(program);

  std::map<std::string, int> counts;
  for (GLuint name = 1; name < last + 4096; ++name) {
    counts["textures"] += gl->glIsTexture(name) ? 1 : 0;
    counts["renderbuffers"] += gl->glIsRenderbuffer(name) ? 1 : 0;
    counts["buffers"] += gl->glIsBuffer(name) ? 1 : 0;
    counts["programs"] += gl->glIsProgram(name) ? 1 : 0;
    counts["vertex arrays"] += gl->glIsVertexArray(name) ? 1 : 0;
    counts["framebuffers"] += gl->glIsFramebuffer(name) ? 1 : 0;
  }
  return counts;
}

// A shown main window, so that the splitters have real sizes. Each test starts from the single
// perspective view.
class ViewLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new MainWindow();
    window_->resize(1500, 1100);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    for (QSplitter* splitter : window_->findChildren<QSplitter*>()) {
      if (splitter->orientation() == Qt::Vertical && splitter->count() == 2) vertical_ = splitter;
    }
    ASSERT_NE(vertical_, nullptr);
    top_ = qobject_cast<QSplitter*>(vertical_->widget(0));
    bottom_ = qobject_cast<QSplitter*>(vertical_->widget(1));
    ASSERT_NE(top_, nullptr);
    ASSERT_NE(bottom_, nullptr);
    split_ = window_->GetActions()["Split-Screen"];
    split_->setChecked(false);
    window_->HideSplit();
    QApplication::processEvents();
  }

  void TearDown() override {
    window_->GetActions()["Select"]->trigger();
    window_->GetActions()["Local"]->trigger();
  }

  // Which of the four views (top left, top right, bottom left, bottom right) the splitters give
  // room, as "0100". A collapsed container keeps its minimum size but gets no room.
  std::string Shown() const {
    const QList<int> rows = vertical_->sizes();
    const QList<int> top = top_->sizes();
    const QList<int> bottom = bottom_->sizes();
    std::string s;
    for (int i = 0; i < 4; ++i) {
      const int row = rows.at(i / 2);
      const int column = (i < 2 ? top : bottom).at(i % 2);
      s += row > 0 && column > 0 ? '1' : '0';
    }
    return s;
  }

  // Drags handle 1 of `splitter` by `delta` pixels along its orientation, as the mouse would.
  static void Drag(QSplitter* splitter, int delta) {
    QWidget* handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    const QPoint end = start + (splitter->orientation() == Qt::Horizontal ? QPoint(delta, 0)
                                                                        : QPoint(0, delta));
    // Screen positions are fixed before the press: the handle moves under the mouse.
    const QPoint origin = handle->mapToGlobal(QPoint(0, 0));
    auto send = [handle, origin](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                 Qt::MouseButtons buttons) {
      QMouseEvent event(type, handle->mapFromGlobal(origin + at), origin + at, button, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
  }

  static MainWindow* window_;
  QSplitter* vertical_ = nullptr;
  QSplitter* top_ = nullptr;
  QSplitter* bottom_ = nullptr;
  QAction* split_ = nullptr;
};

MainWindow* ViewLayout::window_ = nullptr;

TEST_F(ViewLayout, StartsWithThePerspectiveViewOnly) {
  EXPECT_FALSE(split_->isChecked());
  EXPECT_EQ(Shown(), "0100");
  EXPECT_EQ(vertical_->sizes().at(1), 0);
  EXPECT_EQ(top_->sizes().at(0), 0);
  EXPECT_EQ(bottom_->sizes().at(0), 0);
  EXPECT_TRUE(window_->GetSceneWindows().at(1)->GetSceneCamera()->IsPerspective());
}

// Checking "Split-Screen" gives four equal quarters, unchecking returns to the single view; the
// Space key does the same through the window shortcut.
TEST_F(ViewLayout, SplitScreenShowsFourEqualQuarters) {
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "key" : "action");
    if (by_key) {
      window_->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
      QTest::keyClick(window_, Qt::Key_Space);
    } else {
      split_->setChecked(true);
    }
    ASSERT_TRUE(split_->isChecked());
    EXPECT_EQ(Shown(), "1111");
    const QList<int> rows = vertical_->sizes();
    const QList<int> columns = top_->sizes();
    EXPECT_LE(std::abs(rows[0] - rows[1]), 1);
    EXPECT_LE(std::abs(columns[0] - columns[1]), 1);
    EXPECT_EQ(bottom_->sizes(), columns);
    if (by_key) {
      QTest::keyClick(window_, Qt::Key_Space);
    } else {
      split_->setChecked(false);
    }
    EXPECT_FALSE(split_->isChecked());
    EXPECT_EQ(Shown(), "0100");
  }
}

// Dragging either row's splitter moves the other row's splitter the same way.
TEST_F(ViewLayout, RowsKeepTheSameColumnWidths) {
  split_->setChecked(true);
  struct Case {
    bool drag_top;
    int delta;
  };
  for (const Case& c : {Case{true, 15}, Case{false, -30}, Case{true, 10}}) {
    SCOPED_TRACE(c.delta);
    QSplitter* dragged = c.drag_top ? top_ : bottom_;
    QSplitter* other = c.drag_top ? bottom_ : top_;
    const int before = dragged->sizes().at(0);
    Drag(dragged, c.delta);
    EXPECT_EQ(dragged->sizes().at(0), before + c.delta);
    EXPECT_EQ(other->sizes(), dragged->sizes());
  }
  // Uneven columns: the user's layout stays and so does the check state.
  EXPECT_TRUE(split_->isChecked());
  EXPECT_EQ(Shown(), "1111");
}

// What the user drags decides the check state: equal rows and columns check it (and snap to the
// exact quarters), a collapsed bottom row and left column uncheck it, anything else leaves it.
TEST_F(ViewLayout, DraggingIntoALayoutSetsTheCheckState) {
  split_->setChecked(true);
  const QList<int> quarter_rows = vertical_->sizes();
  const QList<int> quarter_columns = top_->sizes();
  ASSERT_EQ(quarter_rows[0], quarter_rows[1]) << "the quarters are not equal";
  ASSERT_EQ(quarter_columns[0], quarter_columns[1]);
  split_->setChecked(false);

  const int height = quarter_rows[0] + quarter_rows[1];
  const int width = quarter_columns[0] + quarter_columns[1];
  struct Case {
    const char* what;
    bool start_checked;
    QList<int> rows;
    QList<int> columns;
    QSplitter* moved;
    bool checked;
    const char* shown;
  };
  const Case cases[] = {
      {"equal rows and columns", false, quarter_rows, quarter_columns, vertical_, true, "1111"},
      {"equal columns dragged in a row", false, quarter_rows, quarter_columns, top_, true, "1111"},
      {"collapsed row and column", true, {height, 0}, {0, width}, vertical_, false, "0100"},
      {"collapsed column dragged", true, {height, 0}, {0, width}, bottom_, false, "0100"},
      {"only the row collapsed", true, {height, 0}, quarter_columns, vertical_, true, "1100"},
      {"uneven columns, from unchecked", false, quarter_rows,
       {quarter_columns[0] - 10, quarter_columns[1] + 10}, top_, false, "1111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    split_->setChecked(c.start_checked);
    vertical_->setSizes(c.rows);
    top_->setSizes(c.columns);
    bottom_->setSizes(c.columns);
    emit c.moved->splitterMoved(c.moved == vertical_ ? c.rows[0] : c.columns[0], 1);
    EXPECT_EQ(split_->isChecked(), c.checked)
        << vertical_->sizes()[0] << "/" << vertical_->sizes()[1] << " " << top_->sizes()[0] << "/"
        << top_->sizes()[1];
    EXPECT_EQ(Shown(), c.shown);
  }
}

// A torn-off view floats in its own "Scene View" window, looks from the requesting view's
// camera, takes view 0's mouse mode and the current selection, keeps the view default space and
// then follows the window like the built-in views.
TEST_F(ViewLayout, TornOffViewJoinsTheViews) {
  window_->GetActions()["Cube"]->trigger();
  SceneObject* cube = window_->GetSelectedObject();
  ASSERT_NE(cube, nullptr);
  window_->GetActions()["Rotate"]->trigger();
  window_->GetActions()["World"]->trigger();

  SceneWindow* source = window_->GetSceneWindows().at(1);
  source->GetSceneCamera()->eye_.translation_.Set(glm::vec3(1.5f, -2.0f, 7.25f));
  const std::size_t before = window_->GetSceneWindows().size();
  const int docks_before = window_->findChildren<QDockWidget*>().size();
  emit source->TearoffRequested(source->GetSceneCamera());

  ASSERT_EQ(window_->GetSceneWindows().size(), before + 1);
  SceneWindow* view = window_->GetSceneWindows().back();
  auto* dock = qobject_cast<QDockWidget*>(view->parentWidget()->parentWidget());
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(window_->findChildren<QDockWidget*>().size(), docks_before + 1);
  EXPECT_EQ(dock->windowTitle().toStdString(), "Scene View");
  EXPECT_EQ(dock->parent(), window_);
  EXPECT_TRUE(dock->isFloating());
  EXPECT_TRUE(dock->isVisible());
  EXPECT_EQ(window_->dockWidgetArea(dock), Qt::NoDockWidgetArea);
  EXPECT_GE(view->minimumWidth(), 360);
  EXPECT_GE(view->minimumHeight(), 240);

  EXPECT_EQ(view->GetScene(), window_->GetScene());
  ASSERT_NE(view->GetSceneCamera(), nullptr);
  EXPECT_NE(view->GetSceneCamera(), source->GetSceneCamera());  // a copy
  EXPECT_EQ(view->GetSceneCamera()->eye_.translation_.Get(), glm::vec3(1.5f, -2.0f, 7.25f));
  EXPECT_EQ(view->GetMouseMode(), MouseMode::Rotate);
  EXPECT_EQ(view->GetManipulationSpace(), Space::Local);
  EXPECT_EQ(view->GetSelectedUid(), cube->GetUID());

  // A full member from now on: modes, selection and scenes reach it.
  window_->GetActions()["Scale"]->trigger();
  EXPECT_EQ(view->GetMouseMode(), MouseMode::Scale);
  window_->GetActions()["Sphere"]->trigger();
  ASSERT_NE(window_->GetSelectedObject(), nullptr);
  EXPECT_EQ(view->GetSelectedUid(), window_->GetSelectedObject()->GetUID());
  // Closing the window only hides it; the view stays and follows the next scene.
  dock->close();
  EXPECT_FALSE(dock->isVisible());
  window_->NewScene();
  EXPECT_EQ(window_->GetSceneWindows().size(), before + 1);
  EXPECT_EQ(view->GetScene(), window_->GetScene());
}

// Unless the process shares one context group, Qt gives a view a new context whenever it moves to
// another top-level window. Torn off and docked back again and again, the view leaves nothing
// behind in the old contexts, and draws and picks in each new one as before.
TEST_F(ViewLayout, MovedViewKeepsItsGLNamesFlatAndPicksExactly) {
  window_->NewScene();
  SceneObject* sphere = nullptr;
  for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
    if (dynamic_cast<Sphere*>(child->GetComponent<Component>(ComponentType::Geometry)) != nullptr)
      sphere = child;
  }
  ASSERT_NE(sphere, nullptr);

  // Qt reads the attribute on every window change (and warns that it belongs before the
  // application object).
  struct SharingOff {
    SharingOff() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false); }
    ~SharingOff() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true); }
  } sharing_off;

  // From the scene's own camera, which looks at the sphere in the middle.
  emit window_->GetSceneWindows().at(1)->TearoffRequested(nullptr);
  SceneWindow* view = window_->GetSceneWindows().back();
  auto* dock = qobject_cast<QDockWidget*>(view->parentWidget()->parentWidget());
  ASSERT_NE(dock, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));

  int painted = 0;
  const auto wait_for_paint = [view, &painted] {
    for (int i = 0; i < 500 && view->GetPaintCount() == painted; ++i) QTest::qWait(10);
    QTest::qWait(20);  // the paints of the final size
    const bool fresh = view->GetPaintCount() > painted;
    painted = view->GetPaintCount();
    return fresh;
  };
  const auto names = [view] {
    view->makeCurrent();
    std::map<std::string, int> counts = LiveGLNames();
    view->doneCurrent();
    return counts;
  };
  const auto picked = [view] {
    const QPoint centre(view->width() / 2, view->height() / 2);
    return SceneWindow::DecodePickId(view->PickPixel(centre).a);
  };
  ASSERT_TRUE(wait_for_paint());
  ASSERT_EQ(picked(), sphere->GetUID());
  // The window's own compositing holds GL objects too, while the dock floats: the counts are
  // compared with the first ones in the same place.
  const std::map<std::string, int> floating_names = names();
  std::map<std::string, int> docked_names;

  int contexts_gone = 0;
  QObject counting;  // ends the counting connections with the test
  for (int move = 0; move < 20; ++move) {
    SCOPED_TRACE(move);
    QObject::connect(view->context(), &QOpenGLContext::aboutToBeDestroyed, &counting,
                     [&contexts_gone] { ++contexts_gone; });
    const bool docking = move % 2 == 0;
    if (docking) {
      window_->addDockWidget(Qt::RightDockWidgetArea, dock);
      dock->setFloating(false);
    } else {
      dock->setFloating(true);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
    }
    ASSERT_EQ(dock->isFloating(), !docking);
    ASSERT_TRUE(wait_for_paint());
    ASSERT_EQ(contexts_gone, move + 1) << "the view kept its context";
    EXPECT_EQ(picked(), sphere->GetUID());
    if (docking && move == 0) docked_names = names();
    EXPECT_EQ(names(), docking ? docked_names : floating_names);
  }
  dock->close();
}

}  // namespace
