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

#include "opengl/surface_format.h"

#define VORLA_GL_BENCHMARK_MAIN()                                                  \
  int main(int argc, char** argv) {                                                \
    QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());                      \
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                    \
    QGuiApplication app(argc, argv);                                               \
    QDir::setCurrent(QCoreApplication::applicationDirPath());                      \
    QOffscreenSurface surface;                                                     \
    surface.setFormat(QSurfaceFormat::defaultFormat());                            \
    surface.create();                                                              \
    QOpenGLContext context;                                                        \
    context.setFormat(QSurfaceFormat::defaultFormat());                            \
    if (!context.create() || !context.makeCurrent(&surface)) {                     \
      std::fprintf(stderr, "no OpenGL context: run under xvfb-run\n");            \
      return 1;                                                                    \
    }                                                                              \
    benchmark::Initialize(&argc, argv);                                            \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;              \
    benchmark::RunSpecifiedBenchmarks();                                           \
    benchmark::Shutdown();                                                         \
    context.doneCurrent();                                                         \
    return 0;                                                                      \
  }                                                                                \
  int vorla_gl_benchmark_main_defined_
