// Preloaded into the editor by the end-to-end test. Once the main window is
// on screen it writes what a user would see into the file named by
// VORLA_PROBE_REPORT (one "key<TAB>value" line per fact), saves a picture of
// the window beside it, and closes the window the way a user would.
// With VORLA_PROBE_OPEN set, it first opens that scene file through the
// "Open Scene" action and its file dialog, as a user would.
#include <QApplication>
#include <QCoreApplication>
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

namespace {

QMainWindow* FindMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<QMainWindow*>(widget);
    if (window != nullptr && window->isVisible() && window->windowHandle() != nullptr &&
        window->windowHandle()->isExposed()) {
      return window;
    }
  }
  return nullptr;
}

QString AreaName(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::LeftDockWidgetArea: return "left";
    case Qt::RightDockWidgetArea: return "right";
    case Qt::TopDockWidgetArea: return "top";
    case Qt::BottomDockWidgetArea: return "bottom";
    default: return "none";
  }
}

void Report(QMainWindow* window) {
  const QString path = qEnvironmentVariable("VORLA_PROBE_REPORT");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  out << "title\t" << window->windowTitle() << "\n";
  out << "status\t" << window->statusBar()->currentMessage() << "\n";
  if (auto* console = window->findChild<QTextEdit*>("console")) {
    for (const QString& line : console->toPlainText().split('\n')) out << "console\t" << line << "\n";
  }
  if (auto* dock = window->findChild<QDockWidget*>("hierarchyDock")) {
    for (QTreeWidget* tree : dock->findChildren<QTreeWidget*>()) {
      // The header names the scene; internal objects (grid, gizmos) have
      // items the user never sees.
      out << "scene\t" << tree->headerItem()->text(0) << "\n";
      for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (!item->isHidden()) out << "object\t" << item->text(0) << "\n";
      }
    }
  }
  for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
    out << "dock\t" << dock->objectName() << "\t" << dock->windowTitle() << "\t"
        << AreaName(window->dockWidgetArea(dock)) << "\n";
    QStringList tabbed;
    for (QDockWidget* other : window->tabifiedDockWidgets(dock)) tabbed << other->objectName();
    tabbed.sort();
    out << "tabbed\t" << dock->objectName() << "\t" << tabbed.join(',') << "\n";
  }
  out.flush();
  window->grab().save(path + ".png");
}

// Triggers "Open Scene" and picks `path` in the file dialog it opens; returns
// once the scene was read (or refused).
void OpenScene(QMainWindow* window, const QString& path) {
  QAction* open = nullptr;
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->text().remove('&') == "Open Scene") open = action;
  }
  if (open == nullptr) return;
  auto* picker = new QTimer(qApp);
  QObject::connect(picker, &QTimer::timeout, [picker, path] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    picker->stop();
    picker->deleteLater();
    // The name typed into the dialog's file name field, as a user would.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog makes it protected
  });
  picker->start(50);
  open->trigger();
}

void StartProbe() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    QMainWindow* window = FindMainWindow();
    if (window == nullptr) return;
    timer->stop();
    const QString scene = qEnvironmentVariable("VORLA_PROBE_OPEN");
    if (!scene.isEmpty()) OpenScene(window, scene);
    Report(window);
    window->close();
  });
  timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
