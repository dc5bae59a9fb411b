// The curves of replaced scenes: the editor's window opens a scene of 1,000 animated objects
// (one keyframe curve each) through File > Open and its file dialog, then makes a new scene,
// 100 times over, and reports whether memory and the curve plot stay flat.
//
// BM_OpenNewCycles reports the resident set after two warm-up cycles ("start_MB") and after the
// measured cycles ("after_MB"), their difference per cycle ("growth_KB_per_cycle"), the curves
// the plot holds with the scene open ("open_curves", 1,000) and after the last New
// ("left_curves", 0 when a replaced scene's curves go with it), and the time of one Open + New
// cycle against the time of a New alone ("new_ms", "cycle_ms", "ratio"). Run under xvfb-run;
// with --benchmark_min_time below 0.01 it makes 3 cycles only.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "action_manager.h"
#include "animation/animation_widget.h"
#include "animation/curves_plot.h"
#include "mainwindow/main_window.h"
#include "opengl/surface_format.h"
#include "support/paired_times.h"
#include "support/resident_memory.h"

namespace {

constexpr int kCurves = 1000;
constexpr int kWarmUpCycles = 2;
// 100, or 3 for a run that asks for less than 10 ms per benchmark (CTest's smoke run, which only
// keeps the program from rotting).
int cycles_per_run = 100;

MainWindow* the_window = nullptr;
std::string scene_path;

// One object per curve, each with an X translation curve of four keyframes.
void WriteScene(const std::string& path) {
  std::ofstream out(path);
  out << "Name: Curves\nAnimation Length: 20\nAnimation FPS: 30\nHierarchy:\n";
  for (int i = 0; i < kCurves; ++i) {
    out << "  Ball " << i << ":\n    Components:\n      Transform:\n        Translation:\n"
        << "          Value: [0, 0, 0]\n          Curves:\n            X: {Interpolation: "
        << "Linear, Wrap: false, Frames: [0, 0, 5, " << i % 7 << ", 10, 1, 20, 0]}\n";
  }
}

// File > Open, picking the scene in the dialog as soon as it is shown.
void OpenThroughDialog() {
  auto* timer = new QTimer();
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (files == nullptr || !files->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    files->selectFile(QString::fromStdString(scene_path));
    static_cast<QDialog*>(files)->accept();
  });
  timer->start();
  the_window->GetActions()["Open Scene"]->trigger();
}

std::size_t PlotCurves() {
  return the_window->GetAnimationWidget().GetCurvesPlot()->GetCurves().size();
}

void BM_OpenNewCycles(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < kWarmUpCycles; ++i) {
    OpenThroughDialog();
    the_window->NewScene();
  }
  const double start = ResidentMiB();
  std::size_t open_curves = 0;
  Clock::duration cycle_time{};
  Clock::duration new_time{};
  int cycles = 0;
  for (auto _ : state) {
    for (int i = 0; i < cycles_per_run; ++i) {
      const Clock::time_point begin = Clock::now();
      OpenThroughDialog();
      open_curves = PlotCurves();
      the_window->NewScene();
      const Clock::time_point middle = Clock::now();
      the_window->NewScene();
      const Clock::time_point end = Clock::now();
      cycle_time += middle - begin;
      new_time += end - middle;
      ++cycles;
    }
  }
  const double after = ResidentMiB();
  state.counters["start_MB"] = start;
  state.counters["after_MB"] = after;
  state.counters["growth_KB_per_cycle"] = (after - start) * 1024.0 / cycles;
  state.counters["open_curves"] = static_cast<double>(open_curves);
  state.counters["left_curves"] = static_cast<double>(PlotCurves());
  // Per cycle, not per benchmark iteration.
  ReportPairedTimes<std::milli>(state, "new_ms", new_time / cycles_per_run, "cycle_ms",
                                cycle_time / cycles_per_run);
}

}  // namespace

BENCHMARK(BM_OpenNewCycles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  const std::string min_time_flag = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.compare(0, min_time_flag.size(), min_time_flag) == 0 &&
        std::strtod(argument.c_str() + min_time_flag.size(), nullptr) < 0.01) {
      cycles_per_run = 3;
    }
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  scene_path = QDir(folder.path()).filePath(QStringLiteral("curves.yaml")).toStdString();
  WriteScene(scene_path);
  {
    auto window = std::make_unique<MainWindow>();
    the_window = window.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    the_window = nullptr;
  }
  return 0;
}
