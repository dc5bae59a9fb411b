// The editor's long-lived OpenGL context is one of its own, in the group of Qt's shared context:
// Qt composes the widgets' images with that one, which is never made current on any surface,
// neither at start-up nor while an import's progress dialog handles events. The editor's own is
// current whenever the window does GL work outside a view's paint, whichever view painted last.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProgressDialog>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "logger.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "opengl/current_context_scope.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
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

// The shown window, opening a scene after its views painted and one of them went out of sight.
// The scene holds a red ball at the origin, where every view looks, and a program whose fragment
// stage does not compile: its log line tells which context the load's compiles ran in.
class EditorContextTest : public MainWindowFileDialogTest {
 protected:
  void SetUp() override {
    MainWindowFileDialogTest::SetUp();
    window_->GetActions()["Split-Screen"]->setChecked(false);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_, 60000));
    Flush();
  }
  void TearDown() override {
    window_->GetActions()["Split-Screen"]->setChecked(false);
    MainWindowFileDialogTest::TearDown();
  }

  static void Flush() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  // Waits until `view` has painted a scene once more; false when it never does (a hang guard of
  // a minute, far more than a paint takes on a loaded machine).
  static bool WaitForPaint(SceneWindow* view) {
    const int painted = view->GetPaintCount();
    view->update();
    for (int i = 0; i < 6000 && view->GetPaintCount() == painted; ++i) QTest::qWait(10);
    return view->GetPaintCount() > painted;
  }

  // Tears the second view off into a window of its own and waits until it has painted there.
  void TearOffAndPaint(SceneWindow** view, QDockWidget** dock) {
    emit window_->GetSceneWindows().at(1)->TearoffRequested(nullptr);
    *view = window_->GetSceneWindows().back();
    *dock = qobject_cast<QDockWidget*>((*view)->parentWidget()->parentWidget());
    ASSERT_NE(*dock, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(*dock, 60000));
    ASSERT_TRUE(WaitForPaint(*view));
  }

  std::string WriteBallScene() const {
    const std::string folder = folder_.path().toStdString();
    std::ofstream(folder + "/plain.vert")
        << "#version 400 core\nin vec3 position;\nvoid main() { gl_Position = vec4(position, 1); }\n";
    std::ofstream(folder + "/broken.frag") << "#version 400 core\nvoid main() { not glsl; }\n";
    const std::string scene = folder + "/ball.yaml";
    std::ofstream(scene, std::ios::binary)
        << "Name: Ball\nAnimation Length: 1\nAnimation FPS: 1\nAssets:\n  ShaderPrograms:\n"
           "    Broken:\n      Vertex Shader: " << folder << "/plain.vert\n"
           "      Fragment Shader: " << folder << "/broken.frag\n"
           "Hierarchy:\n  Ball:\n    Components:\n      Sphere: {Subdivisions: {Value: 2}}\n"
           "      MeshRenderer: {Material: {Value: Red}}\n";
    return scene;
  }

  // Opens the ball scene and checks that its compiles ran with the editor's context current and
  // that every view in sight then draws the ball.
  void OpenBallAndExpectItDrawn() {
    const std::string scene = WriteBallScene();
    std::vector<QOpenGLContext*> compiled_in;
    std::vector<std::string> gl_errors;  // the error check's lines, "GL_" and the error's name
    Debug::Log.AttachListener("EditorContextTest", [&](std::string text, Priority priority) {
      if (priority == Priority::Error && text.find("failed to compile") != std::string::npos)
        compiled_in.push_back(QOpenGLContext::currentContext());
      if (priority == Priority::Error && text.rfind("GL_", 0) == 0) gl_errors.push_back(text);
    });
    struct Detach {
      ~Detach() { Debug::Log.DetachListener("EditorContextTest"); }
    } detach;
    Pick("Open Scene", QString::fromStdString(scene));
    ASSERT_EQ(window_->GetScenePath(), scene);
    ASSERT_FALSE(compiled_in.empty());
    for (QOpenGLContext* context : compiled_in) {
      EXPECT_EQ(context, window_->GetContext()) << "compiled in another context than the editor's";
    }

    SceneObject* ball = nullptr;
    for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
      if (child->GetName() == "Ball") ball = child;
    }
    ASSERT_NE(ball, nullptr);
    int shown = 0;
    for (SceneWindow* view : window_->GetSceneWindows()) {
      if (!view->IsShown()) continue;
      ++shown;
      SCOPED_TRACE(shown);
      ASSERT_TRUE(WaitForPaint(view));
      const QPoint centre(view->width() / 2, view->height() / 2);
      EXPECT_EQ(SceneWindow::DecodePickId(view->PickPixel(centre).a), ball->GetUID());
      // The ball's colour around the middle; the grid's lines may cross it.
      const QImage image = view->grabFramebuffer();
      int red = 0;
      for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = -5; dx <= 5; ++dx) {
          const QRgb pixel = image.pixel(image.width() / 2 + dx, image.height() / 2 + dy);
          red += std::abs(qRed(pixel) - 214) <= 3 && qGreen(pixel) <= 3 && qBlue(pixel) <= 3;
        }
      }
      EXPECT_GT(red, 11 * 11 / 2);
    }
    EXPECT_GT(shown, 0);
    for (const std::string& line : gl_errors) ADD_FAILURE() << line;
    // Nothing the load did in the editor's context is left as an error there.
    {
      const CurrentContextScope editor = window_->UseContext();
      EXPECT_EQ(window_->GetContext()->functions()->glGetError(),
                static_cast<GLenum>(GL_NO_ERROR));
    }
  }
};

// All four views painted, then the layout went back to the single view.
TEST_F(EditorContextTest, OpenAfterTheSplitViewsPaintedAndWereClosed) {
  window_->GetActions()["Split-Screen"]->setChecked(true);
  Flush();
  for (SceneWindow* view : window_->GetSceneWindows()) ASSERT_TRUE(WaitForPaint(view));
  window_->GetActions()["Split-Screen"]->setChecked(false);
  Flush();
  OpenBallAndExpectItDrawn();
}

// A torn-off view painted, then its window was closed.
TEST_F(EditorContextTest, OpenAfterATornOffViewPaintedAndWasClosed) {
  SceneWindow* view = nullptr;
  QDockWidget* dock = nullptr;
  ASSERT_NO_FATAL_FAILURE(TearOffAndPaint(&view, &dock));
  dock->close();
  Flush();
  OpenBallAndExpectItDrawn();
}

// A view let go of its context (Qt replaces it when the view moves to another window unless the
// process shares one group), which leaves no context current, then its window was closed.
TEST_F(EditorContextTest, OpenAfterAViewLetGoOfItsContext) {
  SceneWindow* view = nullptr;
  QDockWidget* dock = nullptr;
  ASSERT_NO_FATAL_FAILURE(TearOffAndPaint(&view, &dock));
  bool gone = false;
  {
    struct SharingOff {
      SharingOff() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false); }
      ~SharingOff() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true); }
    } sharing_off;
    QObject counting;
    QObject::connect(view->context(), &QOpenGLContext::aboutToBeDestroyed, &counting,
                     [&gone] { gone = true; });
    window_->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setFloating(false);
    Flush();
  }
  ASSERT_TRUE(gone) << "the view kept its context";
  dock->close();
  Flush();
  OpenBallAndExpectItDrawn();
}

}  // namespace
