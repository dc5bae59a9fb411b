// Process entry: sets up OpenGL for every widget of the process, shows the
// one main window and runs the event loop.
#include <QApplication>
#include <QSurfaceFormat>

#include <unistd.h>

#include <climits>
#include <csignal>
#include <string>

#include "mainwindow/main_window.h"
#include "opengl/surface_format.h"
#include "resource/asset_manager.h"

namespace {

// The folder of the running executable, which holds the editor's "assets"; empty when unknown.
std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  const std::string file(path, static_cast<std::size_t>(length));
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : file.substr(0, slash);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Log lines also go to standard error. When that is a pipe whose reader has gone (the editor
  // started from a script piped into `head`), a write must fail with EPIPE, which the log
  // handles, instead of ending the program with unsaved work.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a save past the file size limit (ulimit -f) must fail with EFBIG, which the save
  // reports, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The built-in meshes are read while Qt and the window set themselves up.
  AssetManager::ReadLibraryAhead(ExecutableDirectory());
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  MainWindow window;
  window.show();
  return app.exec();
}
