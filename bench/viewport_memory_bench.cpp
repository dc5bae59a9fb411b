// The editor's whole window, as the executable builds it: its resident memory right after start
// and its growth over shape edits, and the cost of one redraw of its views in the single-view
// layout measured against the paint of the one view that is shown.
//
// BM_ShapeEdits sets the default sphere's "Roundness" 100 times, each edit followed by a redraw
// of every view, and reports the resident set after start ("start_MB"), after the edits
// ("after_MB") and the growth per edit ("growth_KB_per_edit"); every repetition edits 100 times
// more. BM_RedrawRatio redraws all four views (what every scene change asks for) and, in turn,
// the shown view alone, both through the event loop, and reports the first time over the second
// ("ratio"). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QSurfaceFormat>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "mainwindow/main_window.h"
#include "opengl/surface_format.h"
#include "scene/components/sphere.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"
#include "support/paired_times.h"
#include "support/flush_views.h"
#include "support/resident_memory.h"

namespace {

MainWindow* the_window = nullptr;
double start_megabytes = 0.0;

void RedrawAll() {
  for (SceneWindow* view : the_window->GetSceneWindows()) view->Redraw();
  FlushViews(*the_window);
}

// The view the single-view layout shows: the widest one.
SceneWindow* ShownView() {
  SceneWindow* shown = nullptr;
  for (SceneWindow* view : the_window->GetSceneWindows()) {
    if (!view->visibleRegion().isEmpty() &&
        (shown == nullptr || view->width() * view->height() > shown->width() * shown->height())) {
      shown = view;
    }
  }
  return shown;
}

Sphere* DefaultSphere() {
  for (SceneObject* child : the_window->GetScene()->GetSceneRoot()->GetChildren()) {
    if (auto* sphere = dynamic_cast<Sphere*>(
            child->GetComponent<Component>(ComponentType::Geometry))) {
      return sphere;
    }
  }
  return nullptr;
}

void BM_ShapeEdits(benchmark::State& state) {
  Sphere* sphere = DefaultSphere();
  if (sphere == nullptr) {
    state.SkipWithError("the default scene has no sphere");
    return;
  }
  constexpr int kEdits = 100;
  const double before = ResidentMiB();
  for (auto _ : state) {
    for (int i = 0; i < kEdits; ++i) {
      sphere->roundness_.Set(0.1 + 0.003 * (i % 100));
      RedrawAll();
    }
  }
  const double after = ResidentMiB();
  state.counters["start_MB"] = start_megabytes;
  state.counters["after_MB"] = after;
  state.counters["growth_KB_per_edit"] =
      (after - before) * 1024.0 / (kEdits * static_cast<double>(state.iterations()));
}

void BM_RedrawRatio(benchmark::State& state) {
  SceneWindow* shown = ShownView();
  if (shown == nullptr) {
    state.SkipWithError("no view is shown");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration all_time{};
  Clock::duration one_time{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    RedrawAll();
    const Clock::time_point middle = Clock::now();
    shown->Redraw();
    FlushViews(*the_window);
    const Clock::time_point end = Clock::now();
    all_time += middle - start;
    one_time += end - middle;
  }
  ReportPairedTimes<std::micro>(state, "shown_view_us", one_time, "all_views_us", all_time);
}

}  // namespace

BENCHMARK(BM_ShapeEdits)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawRatio)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    auto window = std::make_unique<MainWindow>();
    the_window = window.get();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
      std::fprintf(stderr, "the window was not shown\n");
      return 1;
    }
    FlushViews(*the_window);
    start_megabytes = ResidentMiB();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    the_window = nullptr;
  }
  return 0;
}
