// The paint of one 3D viewport (the scene pass, the picking pass and its read-back) over scenes
// of N boxes, timed as the paint itself: the widget's paint entry point called with its context
// current, then glFinish, with no read-back of the frame as an image. Beside it, a single
// renderer pass over the same scene in the same view, so the cost the view adds to the renderer
// is visible, and BM_PickingShare, which times the paint and a picking pass like the view's
// (the picking material over the tree into a float target of the view's size, then its
// read-back) in turn and reports the picking pass's share of the paint. The view is a real
// widget of 256 x 256 on the display; the "per_object" counter is the time per box.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QSurfaceFormat>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "float_target.h"
#include "opengl/gl_renderer.h"
#include "resource/asset_manager.h"
#include "opengl/glsl_shader_factory.h"
#include "opengl/surface_format.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"
#include "support/paired_times.h"

namespace {

constexpr int kSize = 256;

// A viewport whose paint the benchmark calls directly.
class PaintableView : public SceneWindow {
 public:
  using SceneWindow::SceneWindow;
  void Paint() { paintGL(); }
};

// One shown viewport, kept for the whole run; its scene is replaced per box count.
class View {
 public:
  View() {
    auto* layout = new QVBoxLayout(&container_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PaintableView(*layout, &container_);
    layout->addWidget(view_);
    view_->setFixedSize(kSize, kSize);
    container_.show();
    if (!QTest::qWaitForWindowExposed(&container_)) {
      std::fprintf(stderr, "the view was not shown\n");
    }
    view_->grabFramebuffer();  // creates the context
  }

  ~View() {
    view_->makeCurrent();
    scene_.reset();
  }

  // A scene of `count` boxes on a square grid that fills the view, with a directional and a
  // point light, seen by a camera 10 units up the z axis.
  PaintableView& Show(int count) {
    if (count_ != count) {
      view_->makeCurrent();
      scene_ = std::make_unique<Scene>("Bench", factory_);
      scene_->CreateDirectionalLight("Sun")->GetTransform()->rotation_.Set(glm::vec3(60, 20, 0));
      scene_->CreatePointLight("Bulb")->GetTransform()->translation_.Set(glm::vec3(1, 1, 4));
      const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
      const float cell = 7.0f / side;
      for (int i = 0; i < count; ++i) {
        Transform* t = scene_->CreateMesh("Box " + std::to_string(i), "Cube")->GetTransform();
        t->translation_.Set(glm::vec3(-3.5f + cell * (i % side + 0.5f),
                                      -3.5f + cell * (i / side + 0.5f), 0.0f));
        t->rotation_.Set(glm::vec3(30, 40, 0));
        t->scale_.Set(glm::vec3(cell * 0.6f));
      }
      SceneCamera camera;
      camera.eye_.translation_.Set(glm::vec3(0.0f, 0.0f, 10.0f));
      view_->SetScene(*scene_, &camera);
      count_ = count;
    }
    return *view_;
  }

  Scene& GetScene() { return *scene_; }

 private:
  QWidget container_;
  PaintableView* view_ = nullptr;
  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  int count_ = -1;
};

// Made by main once the application exists, and destroyed before it.
View* the_view = nullptr;

View& TheView() { return *the_view; }

void ReportPerObject(benchmark::State& state) {
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

QOpenGLFunctions_4_0_Core* GL() {
  return QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_4_0_Core>();
}

void BM_ViewportPaint(benchmark::State& state) {
  PaintableView& view = TheView().Show(static_cast<int>(state.range(0)));
  view.makeCurrent();
  QOpenGLFunctions_4_0_Core* gl = GL();
  for (auto _ : state) {
    view.Paint();
    gl->glFinish();
  }
  ReportPerObject(state);
}

// A float RGBA target with depth of the view's size, as the view picks into.
class PickTarget {
 public:
  PickTarget(QOpenGLFunctions_4_0_Core* gl, int w, int h) : gl_(gl), w_(w), h_(h) {
    target_.Create(gl, w, h);
    pixels_.resize(static_cast<std::size_t>(4) * w * h);
  }
  ~PickTarget() { target_.Release(); }

  // The picking pass of the view's paint: cleared to zero without blending, the picking
  // material over the whole tree, the image read back.
  void Pick(PaintableView& view, Scene& scene) {
    GLRenderer& renderer = view.GetRenderer();
    SceneCamera& camera = *view.GetSceneCamera();
    renderer.Clear();
    renderer.Setup(scene);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    gl_->glViewport(0, 0, w_, h_);
    gl_->glDisable(GL_BLEND);
    gl_->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.override_material_ =
        scene.GetAssetManager().GetMaterial("_mouse Color Picking Material");
    renderer.RenderNode(*scene.GetSceneRoot(), glm::inverse(camera.GetTransform()),
                        camera.camera_.projection_,
                        glm::vec2(camera.screen_width_, camera.screen_height_));
    renderer.override_material_ = nullptr;
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_->glReadPixels(0, 0, w_, h_, GL_RGBA, GL_FLOAT, pixels_.data());
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, view.defaultFramebufferObject());
  }

 private:
  QOpenGLFunctions_4_0_Core* gl_;
  int w_;
  int h_;
  FloatTarget target_;
  std::vector<float> pixels_;
};

// The paint and a picking pass in turn within every iteration, each timed on its own: "share"
// is the picking pass's time over the paint's, which contains one.
void BM_PickingShare(benchmark::State& state) {
  PaintableView& view = TheView().Show(static_cast<int>(state.range(0)));
  view.makeCurrent();
  QOpenGLFunctions_4_0_Core* gl = GL();
  PickTarget target(gl, view.width(), view.height());
  using Clock = std::chrono::steady_clock;
  Clock::duration paint_time{};
  Clock::duration pick_time{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    view.Paint();
    gl->glFinish();
    const Clock::time_point middle = Clock::now();
    target.Pick(view, TheView().GetScene());
    gl->glFinish();
    const Clock::time_point end = Clock::now();
    paint_time += middle - start;
    pick_time += end - middle;
  }
  ReportPairedTimes<std::micro>(state, "paint_us", paint_time, "picking_us", pick_time, "share");
}

// One renderer pass of the same view with its own camera, into its own framebuffer.
void BM_ViewRendererPass(benchmark::State& state) {
  PaintableView& view = TheView().Show(static_cast<int>(state.range(0)));
  view.makeCurrent();
  QOpenGLFunctions_4_0_Core* gl = GL();
  gl->glBindFramebuffer(GL_FRAMEBUFFER, view.defaultFramebufferObject());
  GLRenderer& renderer = view.GetRenderer();
  Scene& scene = TheView().GetScene();
  SceneCamera& camera = *view.GetSceneCamera();
  for (auto _ : state) {
    renderer.Clear();
    renderer.Setup(scene);
    renderer.RenderNode(*scene.GetSceneRoot(), glm::inverse(camera.GetTransform()),
                        camera.camera_.projection_,
                        glm::vec2(camera.screen_width_, camera.screen_height_));
    gl->glFinish();
  }
  ReportPerObject(state);
}

}  // namespace

BENCHMARK(BM_ViewportPaint)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_ViewRendererPass)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PickingShare)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto view = std::make_unique<View>();
  the_view = view.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  the_view = nullptr;
  view.reset();
  return 0;
}
