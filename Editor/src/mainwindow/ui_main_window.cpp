/*
 * Builds the main window's form by hand. The central widget is made disabled and zero high, then
 * the menu and status bars are added, then six docks. Each dock holds an inner widget with its own
 * layout, and the editor later fills those layouts. Each dock is placed in a fixed area of the
 * window. retranslateUi runs last because it sets titles on widgets that must already exist, and
 * the slots are then connected by object name.
 */
#include "mainwindow/ui_main_window.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "widgets/vertical_scroll_area.h"

namespace {

// Shared upper bound for both the width and the height of the side docks and the console dock.
constexpr int kDockMaximum = 524287;

// The dock is parented to the window. Its object name is what connectSlotsByName and the style
// sheets match against.
QDockWidget* MakeDock(QMainWindow* window, const char* name) {
  auto* dock = new QDockWidget(window);
  dock->setObjectName(QString::fromLatin1(name));
  return dock;
}

// The settings the Inspector and Hierarchy docks share.
void SetSideDockSettings(QDockWidget* dock) {
  // Side docks keep at least their minimum width and may grow vertically. They can be closed,
  // moved, floated and docked in any area.
  dock->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
  dock->setMaximumSize(kDockMaximum, kDockMaximum);
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                    QDockWidget::DockWidgetFloatable);
  dock->setAllowedAreas(Qt::AllDockWidgetAreas);
}

// Created without a parent: the dock or scroll area that receives it through setWidget becomes its
// parent.
QWidget* MakeInner(const char* name) {
  auto* widget = new QWidget();
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

void Ui_MainWindow::setupUi(QMainWindow* window) {
  // An object name set by the caller is kept.
  if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("MainWindow"));
  window->resize(1146, 793);
  window->setTabShape(QTabWidget::Triangular);
  // With ForceTabbedDocks, docks that share an area are stacked as tabs instead of side by side.
  window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks |
                         QMainWindow::ForceTabbedDocks);

  // The central widget takes no height, so the docks fill the window.
  centralWidget = new QWidget(window);
  centralWidget->setObjectName(QStringLiteral("centralWidget"));
  centralWidget->setEnabled(false);
  centralWidget->setMinimumSize(0, 0);
  centralWidget->setMaximumSize(16777215, 0);
  centralWidget->setCursor(QCursor(Qt::ArrowCursor));
  centralWidget->setAutoFillBackground(true);
  horizontalLayout_6 = new QHBoxLayout(centralWidget);
  horizontalLayout_6->setSpacing(0);
  horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
  horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
  window->setCentralWidget(centralWidget);

  menuBar = new QMenuBar(window);
  menuBar->setObjectName(QStringLiteral("menuBar"));
  menuBar->setGeometry(QRect(0, 0, 1146, 20));
  window->setMenuBar(menuBar);
  statusBar = new QStatusBar(window);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  window->setStatusBar(statusBar);

  inspectorDock = MakeDock(window, "inspectorDock");
  SetSideDockSettings(inspectorDock);
  inspectorWidget = MakeInner("inspectorWidget");
  inspectorWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Inspector and hierarchy pages are both kept at least 200 wide.
  inspectorWidget->setMinimumWidth(200);
  inspectorLayout = new QVBoxLayout(inspectorWidget);
  inspectorLayout->setSpacing(6);
  inspectorLayout->setObjectName(QStringLiteral("inspectorLayout"));
  // A page taller than the dock scrolls, by its bar or by the wheel over any part of it (a
  // number field takes the wheel only while it has the focus).
  inspectorScroll = new VerticalScrollArea();
  inspectorScroll->setObjectName(QStringLiteral("inspectorScroll"));
  inspectorScroll->setFrameShape(QFrame::NoFrame);
  // Copies the inner widget's size policy, so it must run after that policy is set above.
  inspectorScroll->setSizePolicy(inspectorWidget->sizePolicy());
  inspectorScroll->setWidget(inspectorWidget);
  inspectorDock->setWidget(inspectorScroll);
  window->addDockWidget(Qt::RightDockWidgetArea, inspectorDock);

  // The hierarchy has no scroll area: its inner widget goes straight into the dock.
  hierarchyDock = MakeDock(window, "hierarchyDock");
  SetSideDockSettings(hierarchyDock);
  hierarchyWidget = MakeInner("hierarchyWidget");
  hierarchyWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  hierarchyWidget->setMinimumWidth(200);
  hierarchyLayout = new QVBoxLayout(hierarchyWidget);
  hierarchyLayout->setSpacing(6);
  hierarchyLayout->setObjectName(QStringLiteral("hierarchyLayout"));
  hierarchyDock->setWidget(hierarchyWidget);
  window->addDockWidget(Qt::LeftDockWidgetArea, hierarchyDock);

  consoleDock = MakeDock(window, "consoleDock");
  consoleDock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The console dock's minimum of 70 x 119 leaves room for the text area's minimum height of 100
  // plus the dock's title bar.
  consoleDock->setMinimumSize(70, 119);
  consoleDock->setMaximumSize(kDockMaximum, kDockMaximum);
  consoleDock->setFloating(false);
  consoleDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                           QDockWidget::DockWidgetFloatable);
  consoleDock->setAllowedAreas(Qt::AllDockWidgetAreas);
  consoleWidget = MakeInner("consoleWidget");
  consoleWidget->setMinimumHeight(100);
  horizontalLayout_5 = new QHBoxLayout(consoleWidget);
  horizontalLayout_5->setSpacing(6);
  horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
  horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
  console = new QTextEdit(consoleWidget);
  console->setObjectName(QStringLiteral("console"));
  console->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Read-only: the console text area only shows output.
  console->setReadOnly(true);
  horizontalLayout_5->addWidget(console);
  consoleDock->setWidget(consoleWidget);
  window->addDockWidget(Qt::BottomDockWidgetArea, consoleDock);

  sceneDock = MakeDock(window, "sceneDock");
  sceneDock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The scene dock does not call setFeatures, so it keeps the dock defaults rather than the side
  // docks' settings.
  sceneDock->setMinimumSize(768, 432);
  sceneDock->setAllowedAreas(Qt::AllDockWidgetAreas);
  sceneWidget = MakeInner("sceneWidget");
  sceneWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  sceneWidget->setMinimumSize(256, 144);
  // The ID selector matches the object name given by MakeInner, so the border applies only to this
  // widget and not to its children. Renaming the widget drops the border.
  sceneWidget->setStyleSheet(QStringLiteral("#sceneWidget{\nborder: 1px solid gray\n}"));
  // CreateSplitScreen adds its vertical splitter to this layout, so the scene views fill the scene
  // widget edge to edge.
  sceneLayout = new QVBoxLayout(sceneWidget);
  sceneLayout->setSpacing(0);
  sceneLayout->setObjectName(QStringLiteral("sceneLayout"));
  sceneLayout->setContentsMargins(0, 0, 0, 0);
  sceneDock->setWidget(sceneWidget);
  window->addDockWidget(Qt::TopDockWidgetArea, sceneDock);

  // The assets and animation docks get no size policy, limits or features of their own.
  assetsDock = MakeDock(window, "assetsDock");
  assetsWidget = MakeInner("assetsWidget");
  assetsLayout = new QHBoxLayout(assetsWidget);
  assetsLayout->setSpacing(6);
  assetsLayout->setObjectName(QStringLiteral("assetsLayout"));
  assetsDock->setWidget(assetsWidget);
  window->addDockWidget(Qt::LeftDockWidgetArea, assetsDock);

  animatorDock = MakeDock(window, "animatorDock");
  animatorWidget = MakeInner("animatorWidget");
  animatorLayout = new QVBoxLayout(animatorWidget);
  animatorLayout->setSpacing(6);
  animatorLayout->setObjectName(QStringLiteral("animatorLayout"));
  animatorDock->setWidget(animatorWidget);
  window->addDockWidget(Qt::BottomDockWidgetArea, animatorDock);

  // Must follow the creation of every dock and the console, since it dereferences their pointers.
  retranslateUi(window);
  QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::retranslateUi(QMainWindow* window) {
  // All strings use the translation context "MainWindow".
  const auto tr = [](const char* text) {
    return QCoreApplication::translate("MainWindow", text, nullptr);
  };
  window->setWindowTitle(tr("VORLA Editor"));
  inspectorDock->setWindowTitle(tr("Inspector"));
  hierarchyDock->setWindowTitle(tr("Hierarchy"));
  consoleDock->setWindowTitle(tr("Console"));
  // The placeholder shows only while the console has no text.
  console->setPlaceholderText(tr("The quick brown fox jumps over the lazy dog"));
  sceneDock->setWindowTitle(tr("Scene"));
  assetsDock->setWindowTitle(tr("Assets"));
  animatorDock->setWindowTitle(tr("Animation"));
}
