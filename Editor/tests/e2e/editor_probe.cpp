// Preloaded into the editor by the end-to-end test. Once the main window is
// on screen it writes what a user would see into the file named by
// VORLA_PROBE_REPORT (one "key<TAB>value" line per fact), saves a picture of
// the window beside it, and closes the window the way a user would.
// With VORLA_PROBE_OPEN set, it first opens that scene file through the
// "Open Scene" action and its file dialog, as a user would; with VORLA_PROBE_SAVE
// set too, it then saves it again through "Save Scene".
// With VORLA_PROBE_TARGETS set, it leaves the window to the test instead:
// before opening it writes into that file where the window's toolbar buttons
// and menus are on the screen ("window<TAB>id", "button<TAB>text<TAB>x<TAB>y",
// "menu<TAB>title<TAB>x<TAB>y"), writes the report once the open is done, again
// a second later (beside it, ".settled" added), and into VORLA_PROBE_FINAL when
// the application quits.
// With VORLA_PROBE_SELECT set too, once the open is done it selects the
// hierarchy item of that name and writes, beside the targets (".fields"
// added), where the inspector's vector fields are ("field<TAB>row/axis<TAB>x<TAB>y").
// With VORLA_PROBE_HELPER set, the editor starts that program wherever it would
// start its mesh import helper (a stand-in for tests that need a helper which
// never answers).
#include <QApplication>
#include <QCoreApplication>
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMenuBar>
#include <QWindow>

#include <dlfcn.h>
#include <spawn.h>

#include <cstdlib>
#include <cstring>
#include <functional>

extern "C" int posix_spawn(pid_t* pid, const char* path,
                           const posix_spawn_file_actions_t* actions,
                           const posix_spawnattr_t* attributes, char* const argv[],
                           char* const envp[]) {
  using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                        const posix_spawnattr_t*, char* const[], char* const[]);
  static const Spawn next = reinterpret_cast<Spawn>(::dlsym(RTLD_NEXT, "posix_spawn"));
  static constexpr char kHelper[] = "/vorla_mesh_import";
  const char* stand_in = std::getenv("VORLA_PROBE_HELPER");
  const std::size_t length = std::strlen(path);
  if (stand_in != nullptr && *stand_in != '\0' && length >= sizeof kHelper - 1 &&
      std::strcmp(path + length - (sizeof kHelper - 1), kHelper) == 0)
    path = stand_in;
  return next(pid, path, actions, attributes, argv, envp);
}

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

void Report(QMainWindow* window, const QString& path, bool picture) {
  QFile file(path + ".part");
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
      // Every shown item, by its path from the top.
      std::function<void(QTreeWidgetItem*, const QString&)> list = [&](QTreeWidgetItem* item,
                                                                      const QString& above) {
        if (item->isHidden()) return;
        const QString path = above.isEmpty() ? item->text(0) : above + "/" + item->text(0);
        out << "item\t" << path << "\n";
        for (int i = 0; i < item->childCount(); ++i) list(item->child(i), path);
      };
      for (int i = 0; i < tree->topLevelItemCount(); ++i) list(tree->topLevelItem(i), QString());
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
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->isCheckable() && action->isChecked()) out << "checked\t" << action->text() << "\n";
  }
  out.flush();
  file.close();
  // Whole or not at all: a test may be waiting for it.
  QFile::remove(path);
  file.rename(path);
  if (picture) window->grab().save(path + ".png");
}

// Where a user clicks the window's toolbar buttons and menus, in screen pixels.
void WriteTargets(QMainWindow* window, const QString& path) {
  QFile file(path + ".part");
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  out << "window\t" << window->winId() << "\n";
  for (QToolBar* toolbar : window->findChildren<QToolBar*>()) {
    for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
      if (button->defaultAction() == nullptr || !button->isVisible()) continue;
      const QPoint centre = button->mapToGlobal(button->rect().center());
      out << "button\t" << button->defaultAction()->text() << "\t" << centre.x() << "\t"
          << centre.y() << "\n";
    }
  }
  QMenuBar* bar = window->menuBar();
  for (QAction* action : bar->actions()) {
    const QPoint centre = bar->mapToGlobal(bar->actionGeometry(action).center());
    out << "menu\t" << action->text() << "\t" << centre.x() << "\t" << centre.y() << "\n";
  }
  out.flush();
  file.close();
  // Whole or not at all.
  QFile::remove(path);
  file.rename(path);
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

// Selects the hierarchy item named `name`, then, once the inspector shows its page, writes where
// the components of its vector fields are on the screen.
void SelectAndWriteFields(QMainWindow* window, const QString& name, const QString& path) {
  auto* dock = window->findChild<QDockWidget*>("hierarchyDock");
  if (dock == nullptr) return;
  for (QTreeWidget* tree : dock->findChildren<QTreeWidget*>()) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) tree->setCurrentItem(found.front());
  }
  QTimer::singleShot(1000, window, [window, path] {
    QFile file(path + ".part");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream out(&file);
    for (QWidget* vector : window->findChildren<QWidget*>()) {
      if (!vector->isVisible() || qstrcmp(vector->metaObject()->className(), "Vec3Edit") != 0) {
        continue;
      }
      QString row;
      for (QFormLayout* form : vector->parentWidget()->findChildren<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(vector))) row = label->text();
      }
      for (QWidget* axis : vector->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (axis->toolTip().isEmpty()) continue;
        const QPoint centre = axis->mapToGlobal(axis->rect().center());
        out << "field\t" << row << "/" << axis->toolTip() << "\t" << centre.x() << "\t"
            << centre.y() << "\n";
      }
    }
    out.flush();
    file.close();
    QFile::remove(path);
    file.rename(path);
  });
}

void StartProbe() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    QMainWindow* window = FindMainWindow();
    if (window == nullptr) return;
    timer->stop();
    const QString report = qEnvironmentVariable("VORLA_PROBE_REPORT");
    const QString targets = qEnvironmentVariable("VORLA_PROBE_TARGETS");
    if (!targets.isEmpty()) {
      const QString final_report = qEnvironmentVariable("VORLA_PROBE_FINAL");
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, [window, final_report] {
        Report(window, final_report, false);
      });
      window->activateWindow();
      WriteTargets(window, targets);
    }
    const QString scene = qEnvironmentVariable("VORLA_PROBE_OPEN");
    if (!scene.isEmpty()) OpenScene(window, scene);
    if (!scene.isEmpty() && !qEnvironmentVariableIsEmpty("VORLA_PROBE_SAVE")) {
      for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text().remove('&') == "Save Scene") action->trigger();
      }
    }
    Report(window, report, targets.isEmpty());
    const QString select = qEnvironmentVariable("VORLA_PROBE_SELECT");
    if (!targets.isEmpty() && !select.isEmpty()) {
      SelectAndWriteFields(window, select, targets + ".fields");
    }
    if (targets.isEmpty()) {
      window->close();
      return;
    }
    // Once whatever was held back during the open has had its time to come out.
    QTimer::singleShot(1000, window, [window, report] {
      Report(window, report + ".settled", false);
    });
  });
  timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
