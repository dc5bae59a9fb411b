// Process entry: sets up OpenGL for every widget of the process, shows the
// one main window and runs the event loop.
#include <QApplication>
#include <QSurfaceFormat>

#include "mainwindow/main_window.h"
#include "opengl/surface_format.h"

int main(int argc, char* argv[]) {
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  MainWindow window;
  window.show();
  return app.exec();
}
