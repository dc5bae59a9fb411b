// The start-up benchmark's baseline: the least a program needs to show what the editor shows of
// its views at start-up. main does what the editor's main does (surface format, application
// attributes), then shows a window of the editor's size holding the editor's four views, OpenGL
// widgets of the default format in a 2 x 2 layout of splitters, the first row's second view
// taking the whole space as in the editor; each view only clears.
#include <QApplication>
#include <QMainWindow>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSizePolicy>
#include <QSplitter>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <csignal>

#include "opengl/surface_format.h"

namespace {

class View : public QOpenGLWidget, protected QOpenGLFunctions {
 public:
  using QOpenGLWidget::QOpenGLWidget;

 protected:
  void initializeGL() override { initializeOpenGLFunctions(); }
  void paintGL() override {
    glClearColor(0.0f, 0.0f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

void AddView(QSplitter* splitter) {
  auto* container = new QWidget(splitter);
  container->setMinimumSize(360, 240);
  container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new View(container));
  splitter->addWidget(container);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::signal(SIGPIPE, SIG_IGN);
  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(1146, 793);
  auto* rows = new QSplitter(Qt::Vertical);
  auto* top = new QSplitter(Qt::Horizontal);
  auto* bottom = new QSplitter(Qt::Horizontal);
  for (QSplitter* splitter : {rows, top, bottom}) splitter->setChildrenCollapsible(true);
  rows->addWidget(top);
  rows->addWidget(bottom);
  AddView(top);
  AddView(top);
  AddView(bottom);
  AddView(bottom);
  window.setCentralWidget(rows);
  rows->setSizes({793, 0});
  top->setSizes({0, 1146});
  bottom->setSizes({0, 1146});
  window.show();
  return app.exec();
}
