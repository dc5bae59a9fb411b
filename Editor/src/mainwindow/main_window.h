#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

#include "logger.h"

class Ui_MainWindow;

// The editor's one top-level window: builds the docked form, routes every
// log line to its console and status bar, and makes the executable's
// directory the working directory, against which asset paths resolve.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Listener on Debug::Log under the name "MainWindow".
  void LogCallback(std::string message, Priority priority);

 private:
  // Appends one line to the console exactly as given: log text may carry
  // names and paths read from files and is never interpreted as markup.
  void AppendToConsole(const QString& text);
  void ArrangeDocks();

  std::unique_ptr<Ui_MainWindow> ui_;
};
