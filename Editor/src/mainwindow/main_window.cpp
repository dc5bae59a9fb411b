#include "mainwindow/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

#include "mainwindow/ui_main_window.h"

namespace {
const char kLogListenerName[] = "MainWindow";
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui_(new Ui_MainWindow) {
  ui_->setupUi(this);
  setFocusPolicy(Qt::NoFocus);

  Debug::Log.AttachListener(kLogListenerName, [this](std::string message, Priority priority) {
    LogCallback(std::move(message), priority);
  });
  Debug::Log.WriteLine("Ready", Priority::Status);

  QDir::setCurrent(QCoreApplication::applicationDirPath());
  Debug::Log.WriteLine("Current Working Directory: " + QDir::currentPath().toStdString(),
                       Priority::Info);

  ArrangeDocks();
}

MainWindow::~MainWindow() {
  // The listener captures this window; it must not outlive it.
  Debug::Log.DetachListener(kLogListenerName);
}

void MainWindow::LogCallback(std::string message, Priority priority) {
  const QString text = QString::fromStdString(message);
  switch (priority) {
    case Priority::Info:
      AppendToConsole(text);
      break;
    case Priority::Status:
      ui_->statusBar->showMessage(text);
      break;
    case Priority::Warning:
      AppendToConsole(QStringLiteral("WARN: ") + text);
      break;
    case Priority::Error:
      AppendToConsole(QStringLiteral("ERROR: ") + text);
      break;
    default:
      break;  // unknown priorities reach standard error only
  }
}

void MainWindow::AppendToConsole(const QString& text) {
  QTextEdit* console = ui_->console;
  QTextCursor cursor(console->document());
  cursor.movePosition(QTextCursor::End);
  if (!console->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(text);
  // Keep the newest line in view, as appending does.
  console->verticalScrollBar()->setValue(console->verticalScrollBar()->maximum());
}

void MainWindow::ArrangeDocks() {
  setTabPosition(Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea |
                     Qt::RightDockWidgetArea,
                 QTabWidget::North);
  setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
  setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
  setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
  tabifyDockWidget(ui_->assetsDock, ui_->hierarchyDock);
  tabifyDockWidget(ui_->animatorDock, ui_->consoleDock);
}
