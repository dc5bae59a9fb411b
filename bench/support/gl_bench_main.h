#pragma once

// main() for benchmarks that need OpenGL: a Qt application and a current
// 4.0 core context on an offscreen surface (run under xvfb-run without a
// display), and the working directory beside the program, where the
// built-in assets are.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cstdio>
#include <cstring>
#include <functional>

#include "opengl/surface_format.h"

// Takes every `flag` out of main()'s arguments; whether there was one.
inline bool TakeFlag(int& argc, char** argv, const char* flag) {
  int kept = 0;
  bool found = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argv[kept] = nullptr;
  argc = kept;
  return found;
}

// Runs the benchmarks with a current context: those of BENCHMARK() and those that
// `register_benchmarks` registers once Google Benchmark has read its arguments.
inline int RunGLBenchmarks(int argc, char** argv,
                           const std::function<void()>& register_benchmarks = {}) {
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication app(argc, argv);
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  QOffscreenSurface surface;
  surface.setFormat(QSurfaceFormat::defaultFormat());
  surface.create();
  QOpenGLContext context;
  context.setFormat(QSurfaceFormat::defaultFormat());
  if (!context.create() || !context.makeCurrent(&surface)) {
    std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (register_benchmarks) register_benchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  context.doneCurrent();
  return 0;
}

#define VORLA_GL_BENCHMARK_MAIN()                                   \
  int main(int argc, char** argv) { return RunGLBenchmarks(argc, argv); } \
  int vorla_gl_benchmark_main_defined_
