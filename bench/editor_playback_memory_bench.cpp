// Looped playback in the whole editor window, as the executable builds it, of a scene holding an
// object whose geometry has no mesh, against the same loop over the same scene with the mesh in
// place: the resident memory each loop adds and the lines the console holds afterwards.
//
// Each loop plays `--playback_frames` frames (default 600, the whole 20 second animation at 30
// FPS; 30 in the test suite's smoke run with its tiny --benchmark_min_time) of the animation,
// wrapping at its end, each frame through the animation panel's update signal, which updates the
// scene and redraws every view, with the redraws delivered before the next frame. Counters:
// "broken_growth_MB" and "sound_growth_MB" (resident set after the loop minus before),
// "after_ratio" (resident set after the broken loop over that after the sound one),
// "broken_console_lines" (console lines after the broken loop; the console carries over from one
// repetition to the next) and "frames". `--playback_seconds=600` plays each loop for that long
// instead, once: ten minutes, as a user would leave the editor playing. Run under xvfb-run,
// Release build.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QSurfaceFormat>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "animation/animation_widget.h"
#include "mainwindow/main_window.h"
#include "opengl/surface_format.h"
#include "resource/asset_manager.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"
#include "support/flush_views.h"
#include "support/resident_memory.h"

namespace {

MainWindow* the_window = nullptr;
long playback_frames = 600;
double playback_seconds = 0.0;  // when set, each loop plays this long instead

int ConsoleLines() {
  auto* console = the_window->findChild<QTextEdit*>("console");
  return console == nullptr ? -1 : console->document()->blockCount();
}

// Plays the loop; returns the frames played.
long Play() {
  AnimationWidget& panel = the_window->GetAnimationWidget();
  constexpr double kFps = 30.0;
  constexpr double kLength = 20.0;
  emit panel.AnimationStart();
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  for (;; ++frame) {
    if (playback_seconds > 0.0) {
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (elapsed >= playback_seconds) break;
    } else if (frame >= playback_frames) {
      break;
    }
    const double t = static_cast<double>(frame % static_cast<long>(kFps * kLength)) / kFps;
    emit panel.AnimationUpdate(static_cast<float>(t));
    FlushViews(*the_window);
  }
  emit panel.AnimationStop();
  return frame;
}

// A new default scene with one more object, "Lost", a cube whose mesh is missing unless `sound`.
void MakeScene(bool sound) {
  the_window->NewScene();
  Scene& scene = *the_window->GetScene();
  SceneObject* lost = scene.CreateSceneObject("Lost");
  auto* geometry = lost->AddComponent<Geometry>();
  lost->AddComponent<MeshRenderer>()->material_.Set(scene.GetAssetManager().GetDefaultMaterial());
  if (sound) geometry->mesh_property_.Set(scene.GetAssetManager().GetMesh("Cube"));
  FlushViews(*the_window);
}

void BM_LoopedPlaybackWithAMissingMesh(benchmark::State& state) {
  double broken = 0.0;
  double sound = 0.0;
  double broken_after = 0.0;
  double sound_after = 0.0;
  int lines = 0;
  long frames = 0;
  for (auto _ : state) {
    MakeScene(true);
    const double sound_before = ResidentMiB();
    Play();
    sound_after += ResidentMiB();
    sound += ResidentMiB() - sound_before;
    MakeScene(false);
    const double broken_before = ResidentMiB();
    frames += Play();
    broken_after += ResidentMiB();
    broken += ResidentMiB() - broken_before;
    lines = ConsoleLines();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["broken_growth_MB"] = broken / iterations;
  state.counters["sound_growth_MB"] = sound / iterations;
  state.counters["after_ratio"] = sound_after > 0.0 ? broken_after / sound_after : 0.0;
  state.counters["broken_console_lines"] = lines;
  state.counters["frames"] = static_cast<double>(frames) / iterations;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  // Our own flags go before Google Benchmark sees the rest.
  int kept = 1;
  bool smoke = false;
  bool frames_given = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0) {
      smoke = std::strtod(argv[i] + 21, nullptr) < 0.01;
    }
    frames_given = frames_given || std::strncmp(argv[i], "--playback_frames=", 18) == 0;
    if (std::strncmp(argv[i], "--playback_frames=", 18) == 0) {
      playback_frames = std::strtol(argv[i] + 18, nullptr, 10);
    } else if (std::strncmp(argv[i], "--playback_seconds=", 19) == 0) {
      playback_seconds = std::strtod(argv[i] + 19, nullptr);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (smoke && !frames_given) playback_frames = 30;
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("BM_LoopedPlaybackWithAMissingMesh",
                               BM_LoopedPlaybackWithAMissingMesh)
      ->Iterations(1)
      ->Repetitions(playback_seconds > 0.0 || smoke ? 1 : 3)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  {
    auto window = std::make_unique<MainWindow>();
    the_window = window.get();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
      std::fprintf(stderr, "the window was not shown\n");
      return 1;
    }
    FlushViews(*the_window);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    the_window = nullptr;
  }
  return 0;
}
