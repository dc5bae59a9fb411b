#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurface>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstddef>
#include <memory>
#include <vector>

#include "mainwindow/main_window.h"
#include "opengl/gl_name_release.h"
#include "opengl/gl_renderer.h"
#include "opengl/gl_resource_manager.h"
#include "scene/components/sphere.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"
#include "widget_test_support.h"

namespace {

// The editor's window on screen, as the executable shows it: single-view layout.
class MainWindowViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new MainWindow();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(window_->isVisible());
    window_->HideSplit();
    Flush();
  }

  // Delivers the pending repaints.
  static void Flush() {
    for (int i = 0; i < 2; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  static void RedrawAll() {
    for (SceneWindow* view : window_->GetSceneWindows()) view->Redraw();
    Flush();
  }

  static std::vector<int> PaintCounts() {
    std::vector<int> counts;
    for (SceneWindow* view : window_->GetSceneWindows()) counts.push_back(view->GetPaintCount());
    return counts;
  }

  static Sphere* DefaultSphere() {
    for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
      if (auto* sphere = dynamic_cast<Sphere*>(
              child->GetComponent<Component>(ComponentType::Geometry))) {
        return sphere;
      }
    }
    return nullptr;
  }

  // GPU copies held by all views, those waiting to be freed included, and GL names waiting.
  static std::size_t ShownViewObjects() {
    for (SceneWindow* view : window_->GetSceneWindows()) {
      if (!view->IsShown()) continue;
      const GLResourceManager& cache = view->GetRenderer().GetResourceManager();
      return cache.GetMeshCount() + cache.GetTextureCount() + cache.GetShaderProgramCount() +
             cache.GetReleasedCount();
    }
    return 0;
  }

  // Hidden views draw nothing new, and free what they hold for destroyed assets when asked to
  // paint, so over all views the count can only fall.
  static std::size_t GpuObjects() {
    std::size_t count = ReleasedGLNameCount();
    for (SceneWindow* view : window_->GetSceneWindows()) {
      const GLResourceManager& cache = view->GetRenderer().GetResourceManager();
      count += cache.GetMeshCount() + cache.GetTextureCount() + cache.GetShaderProgramCount() +
               cache.GetReleasedCount();
    }
    return count;
  }

  static MainWindow* window_;
};

MainWindow* MainWindowViews::window_ = nullptr;

// The window's own surface only puts the panels and the views' finished images together, so it
// is not multisampled; every view still draws into a four-sample framebuffer.
TEST_F(MainWindowViews, OnlyTheViewsAreMultisampled) {
  ASSERT_NE(window_->windowHandle(), nullptr);
  EXPECT_LE(window_->windowHandle()->format().samples(), 1);
  EXPECT_EQ(QSurfaceFormat::defaultFormat().samples(), 4) << "the process's format is kept";
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  QSurface* previous_surface = previous != nullptr ? previous->surface() : nullptr;
  for (SceneWindow* view : window_->GetSceneWindows()) {
    if (!view->IsShown()) continue;
    view->makeCurrent();
    QOpenGLFunctions* gl = view->context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
  }
  // Everything else in the process works with the hidden context current.
  if (previous != nullptr) previous->makeCurrent(previous_surface);
}

TEST_F(MainWindowViews, OnlyTheShownViewPaintsAndTheOthersCatchUpWhenShown) {
  const std::vector<SceneWindow*>& views = window_->GetSceneWindows();
  ASSERT_EQ(views.size(), 4u);
  std::vector<SceneWindow*> shown;
  for (SceneWindow* view : views) {
    if (view->IsShown()) shown.push_back(view);
  }
  ASSERT_EQ(shown.size(), 1u);

  const std::vector<int> before = PaintCounts();
  RedrawAll();
  const std::vector<int> after = PaintCounts();
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    if (views[i] == shown[0]) {
      EXPECT_GT(after[i], before[i]);
      EXPECT_EQ(views[i]->GetPickBufferCapacity(), 4 * views[i]->width() * views[i]->height());
    } else {
      EXPECT_EQ(after[i], before[i]);
      EXPECT_EQ(views[i]->GetPickBufferCapacity(), 0) << "a hidden view never picked";
    }
  }

  // A change while they are hidden; shown, every view paints the scene as it is now.
  Sphere* sphere = DefaultSphere();
  ASSERT_NE(sphere, nullptr);
  sphere->roundness_.Set(0.25);
  window_->ShowSplit();
  Flush();
  const std::vector<int> split = PaintCounts();
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(views[i]->IsShown());
    EXPECT_GT(split[i], after[i]);
    const int needed = 4 * views[i]->width() * views[i]->height();
    if (views[i] == shown[0]) {
      EXPECT_GE(views[i]->GetPickBufferCapacity(), needed);  // kept from its larger size
    } else {
      EXPECT_EQ(views[i]->GetPickBufferCapacity(), needed);
    }
  }
  // The sphere is at the origin, which every view centres on.
  for (SceneWindow* view : views) {
    const QPoint centre(view->width() / 2, view->height() / 2);
    EXPECT_NE(view->PickPixel(centre).a, 0.0f);
  }
  sphere->roundness_.Set(0.5);
  window_->HideSplit();
  Flush();
}

TEST_F(MainWindowViews, GpuCopiesStayFlatOverShapeEditsAndNewOpenCycles) {
  Sphere* sphere = DefaultSphere();
  ASSERT_NE(sphere, nullptr);
  RedrawAll();
  RedrawAll();
  const std::size_t settled = GpuObjects();
  const std::size_t shown_settled = ShownViewObjects();
  // Painted after every tenth rebuild: each paint frees every mesh replaced since the last.
  for (int i = 0; i < 100; ++i) {
    sphere->roundness_.Set(0.1 + 0.003 * i);
    if (i % 10 == 9) RedrawAll();
  }
  EXPECT_LE(GpuObjects(), settled);
  EXPECT_EQ(ShownViewObjects(), shown_settled);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("cycle.yaml");
  const auto choose = [path](QDialog& dialog) {
    auto& files = static_cast<QFileDialog&>(dialog);
    files.selectFile(path);
    dialog.accept();
  };
  RunOnNextModal(choose);
  window_->SaveSceneAs();
  ASSERT_EQ(window_->GetScenePath(), path.toStdString());

  std::size_t after_first = 0;
  std::size_t shown_settled_cycle = 0;
  for (int cycle = 0; cycle < 10; ++cycle) {
    window_->GetActions()["New Scene"]->trigger();
    if (cycle % 2 == 0) RedrawAll();
    RunOnNextModal(choose);
    window_->OpenScene();
    ASSERT_EQ(window_->GetScene()->GetName(), "cycle");
    RedrawAll();
    if (cycle == 0) after_first = GpuObjects();
    if (cycle == 0) shown_settled_cycle = ShownViewObjects();
  }
  EXPECT_LE(GpuObjects(), after_first);
  EXPECT_EQ(ShownViewObjects(), shown_settled_cycle);
  window_->NewScene();
  Flush();
}

}  // namespace
