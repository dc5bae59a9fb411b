#pragma once

class QBoxLayout;
class QDockWidget;
class QHBoxLayout;
class QMainWindow;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QTextEdit;
class QVBoxLayout;
class QWidget;

// The main window's form: the disabled central widget, the menu and status
// bars, and the six docks with their inner widgets and layouts. Every widget
// belongs to its Qt parent; the holder only keeps pointers.
class Ui_MainWindow {
 public:
  QWidget* centralWidget = nullptr;
  QHBoxLayout* horizontalLayout_6 = nullptr;
  QMenuBar* menuBar = nullptr;
  QStatusBar* statusBar = nullptr;

  QDockWidget* inspectorDock = nullptr;
  QScrollArea* inspectorScroll = nullptr;  // holds inspectorWidget
  QWidget* inspectorWidget = nullptr;
  QVBoxLayout* inspectorLayout = nullptr;

  QDockWidget* hierarchyDock = nullptr;
  QWidget* hierarchyWidget = nullptr;
  QVBoxLayout* hierarchyLayout = nullptr;

  QDockWidget* consoleDock = nullptr;
  QWidget* consoleWidget = nullptr;
  QHBoxLayout* horizontalLayout_5 = nullptr;
  QTextEdit* console = nullptr;

  QDockWidget* sceneDock = nullptr;
  QWidget* sceneWidget = nullptr;
  QVBoxLayout* sceneLayout = nullptr;

  QDockWidget* assetsDock = nullptr;
  QWidget* assetsWidget = nullptr;
  QHBoxLayout* assetsLayout = nullptr;

  QDockWidget* animatorDock = nullptr;
  QWidget* animatorWidget = nullptr;
  QVBoxLayout* animatorLayout = nullptr;

  void setupUi(QMainWindow* window);
  void retranslateUi(QMainWindow* window);
};
