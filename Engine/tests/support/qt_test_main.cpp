// Shared main of the test programs. It prepares Qt the way the editor's own
// main does (surface format and application attributes before the
// application object exists), then runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSurfaceFormat>
#include <QtGlobal>

#include <cstring>

#include "opengl/surface_format.h"

#ifdef VORLA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  // CTest lists the tests by running the program; that must work without a
  // display, so no Qt object is made for a listing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
      testing::InitGoogleMock(&argc, argv);
      return RUN_ALL_TESTS();
    }
  }

  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  // Without an X server only tests that need no OpenGL can pass; run the
  // suite under xvfb-run for the rest.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  TestApplication app(argc, argv);
  // Qt and the GL driver run threads; forking a threaded process for a death
  // test is unreliable, so death tests re-run the program instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
