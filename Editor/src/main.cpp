// Process entry: sets up OpenGL for every widget of the process, shows the
// one main window and runs the event loop.
#include <QApplication>
#include <QSurfaceFormat>

#include <csignal>

#include "mainwindow/main_window.h"
#include "opengl/surface_format.h"

int main(int argc, char* argv[]) {
  // Log lines also go to standard error. When that is a pipe whose reader has gone (the editor
  // started from a script piped into `head`), a write must fail with EPIPE, which the log
  // handles, instead of ending the program with unsaved work.
  std::signal(SIGPIPE, SIG_IGN);
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  MainWindow window;
  window.show();
  return app.exec();
}
