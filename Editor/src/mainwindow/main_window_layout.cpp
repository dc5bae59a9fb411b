// The scene dock's 2 x 2 views, split-screen sizing and torn-off views.
#include <QAction>
#include <QDockWidget>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include "mainwindow/main_window.h"
#include "mainwindow/ui_main_window.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"
#include "gizmomanager/gizmo_manager.h"

// Builds a vertical splitter of two horizontal row splitters inside the scene widget, fills each
// row with two scene views and then collapses to a single view. The rows and columns stay
// collapsible so HideSplit can shrink three of the views to zero.
void MainWindow::CreateSplitScreen() {
  vertical_splitter_ = new QSplitter(Qt::Vertical, ui_->sceneWidget);
  vertical_splitter_->setChildrenCollapsible(true);
  ui_->sceneLayout->addWidget(vertical_splitter_);
  top_splitter_ = new QSplitter(Qt::Horizontal);
  bottom_splitter_ = new QSplitter(Qt::Horizontal);
  top_splitter_->setChildrenCollapsible(true);
  bottom_splitter_->setChildrenCollapsible(true);
  vertical_splitter_->addWidget(top_splitter_);
  vertical_splitter_->addWidget(bottom_splitter_);

  // The two row splitters copy each other's sizes, so the left and right columns stay aligned
  // across both rows. Every handle move also re-checks whether the Split-Screen action should
  // change its checked state.
  connect(vertical_splitter_, &QSplitter::splitterMoved, this, [this] { CheckSplitState(); });
  connect(top_splitter_, &QSplitter::splitterMoved, this, [this] {
    bottom_splitter_->setSizes(top_splitter_->sizes());
    CheckSplitState();
  });
  connect(bottom_splitter_, &QSplitter::splitterMoved, this, [this] {
    top_splitter_->setSizes(bottom_splitter_->sizes());
    CheckSplitState();
  });

  // Four views in a 2 x 2 grid. After HideSplit, only the second view added to the top row stays
  // visible: the top row takes the full height and its second column takes the full width.
  AddSceneView(top_splitter_, nullptr);
  AddSceneView(top_splitter_, nullptr);
  AddSceneView(bottom_splitter_, nullptr);
  AddSceneView(bottom_splitter_, nullptr);
  HideSplit();
}

// Wraps a new view in a margin-free container of at least 360 x 240. The container joins the
// parent only when the parent is a splitter; otherwise the caller places it, as TearOff does with
// its dock. The view then gets the shared signals, the current scene, the first view's mouse mode
// and the hierarchy's current selection, and is appended to scene_windows_.
SceneWindow* MainWindow::AddSceneView(QWidget* parent, SceneCamera* camera) {
  auto* container = new QWidget(parent);
  container->setMinimumSize(360, 240);
  container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* view = new SceneWindow(*layout, container);
  layout->addWidget(view);
  if (auto* splitter = qobject_cast<QSplitter*>(parent)) splitter->addWidget(container);

  InitializeScenewindowSignals(view);
  if (scene_ != nullptr) view->SetScene(*scene_, camera);
  if (!scene_windows_.empty()) {
    // The front view is read before this view is appended, so a new view takes the mouse mode of
    // the views that already exist.
    view->SetMouseMode(scene_windows_.front()->GetMouseMode());
    view->Redraw();
  }
  if (SceneObject* selected = hierarchy_.GetSelectedSceneObject()) {
    view->OnObjectSelected(selected->GetUID());
  }
  scene_windows_.push_back(view);
  return view;
}

void MainWindow::InitializeScenewindowSignals(SceneWindow* view) {
  connect(&hierarchy_, &HierarchyView::ObjectSelected, view, &SceneWindow::OnObjectSelected);
  connect(&hierarchy_, &HierarchyView::RedrawRequested, view, &SceneWindow::Redraw);
  connect(&asset_browser_, &AssetBrowser::RedrawRequested, view, &SceneWindow::Redraw);
  connect(view, &SceneWindow::ObjectSelected, &hierarchy_,
          qOverload<uint64_t>(&HierarchyView::SelectObject));
  connect(view, &SceneWindow::TearoffRequested, this, &MainWindow::TearOff);
}

void MainWindow::TearOff(SceneCamera* camera) {
  // The new view joins the scene, which makes its gizmo objects.
  const CurrentContextScope context = UseContext();
  // AddSceneView does not add the container to a dock. It is placed below as the dock's widget,
  // through the view's parent.
  auto* dock = new QDockWidget(tr("Scene View"), this);
  SceneWindow* view = AddSceneView(dock, camera);
  view->setMinimumSize(360, 240);
  dock->setWidget(view->parentWidget());
  dock->setFloating(true);
  dock->show();
}

void MainWindow::ShowSplit() {
  // Gives each row and column half of the current size, for example a height of 800 giving {400,
  // 400}. Both rows use the top row's width, so their columns line up.
  const int h = vertical_splitter_->height();
  vertical_splitter_->setSizes({h / 2, h / 2});
  const int w = top_splitter_->width();
  top_splitter_->setSizes({w / 2, w / 2});
  bottom_splitter_->setSizes({w / 2, w / 2});
}

void MainWindow::HideSplit() {
  // Uses the scene widget's size rather than the splitters' own sizes: the top row gets all of the
  // height and each row's second column gets all of the width.
  const int h = ui_->sceneWidget->height();
  const int w = ui_->sceneWidget->width();
  vertical_splitter_->setSizes({h, 0});
  top_splitter_->setSizes({0, w});
  bottom_splitter_->setSizes({0, w});
}

// Syncs the action with the layout only at the two exact states. Rows {800, 0} with columns {0,
// 600} uncheck it. Rows {400, 400} with columns {300, 300} check it. Any in-between state, such as
// rows {500, 300}, leaves the action unchanged.
void MainWindow::CheckSplitState() {
  QAction* split = action_manager_["Split-Screen"];
  const QList<int> rows = vertical_splitter_->sizes();
  const QList<int> columns = top_splitter_->sizes();
  // Skips the check when a splitter holds fewer than two sizes, which the indexing below would
  // need.
  if (rows.size() < 2 || columns.size() < 2) return;
  if (rows[1] == 0 && columns[0] == 0) {
    split->setChecked(false);
  } else if (rows[0] == rows[1] && columns[0] == columns[1]) {
    split->setChecked(true);
  }
}
