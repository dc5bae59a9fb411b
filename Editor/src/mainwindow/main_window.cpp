#include "mainwindow/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScrollBar>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <glm/glm.hpp>

#include "animation/curves_plot.h"
#include "log_watch.h"
#include "mainwindow/ui_main_window.h"
#include "opengl/gl_renderer.h"
#include "rendering_exception.h"
#include "resource/asset_manager.h"
#include "resource/mesh.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "resources/editor_resources.h"
#include "scenewindow/scene_window.h"
#include "widgets/failure_report.h"
#include "widgets/import_progress_dialog.h"
#include "widgets/user_input_drop.h"

namespace {
const char kLogListenerName[] = "MainWindow";
// The user state that marks the console's first block as the count of dropped lines.
constexpr int kDroppedLinesBlock = 1;
// Deeper than any chain of nested layouts in the window.
constexpr int kMaxLayoutLevels = 32;

// Holds the plot's replots for its lifetime.
class ReplotHold {
 public:
  explicit ReplotHold(CurvesPlot& plot) : plot_(plot) { plot_.HoldReplots(); }
  ~ReplotHold() { plot_.ReleaseReplots(); }
  ReplotHold(const ReplotHold&) = delete;
  ReplotHold& operator=(const ReplotHold&) = delete;

 private:
  CurvesPlot& plot_;
};

// Holds the views' camera buttons for its lifetime.
class CameraButtonsHold {
 public:
  explicit CameraButtonsHold(const std::vector<SceneWindow*>& views) : views_(views) {
    for (SceneWindow* view : views_) view->HoldCameraButton();
  }
  ~CameraButtonsHold() {
    for (SceneWindow* view : views_) view->ReleaseCameraButton();
  }
  CameraButtonsHold(const CameraButtonsHold&) = delete;
  CameraButtonsHold& operator=(const CameraButtonsHold&) = delete;

 private:
  const std::vector<SceneWindow*> views_;
};

// Counts the layout requests delivered while it is installed.
class LayoutRequestCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
};
}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      scene_manager_(shader_factory_, animation_widget_.GetCurveFactory()),
      filter_dialog_(this),
      render_window_(this),
      ui_(new Ui_MainWindow),
      action_manager_(this) {
  EditorResources::Register();
  Q_INIT_RESOURCE(mainwindow_icons);
  ui_->setupUi(this);
  setFocusPolicy(Qt::NoFocus);

  Debug::Log.AttachListener(kLogListenerName, [this](std::string message, Priority priority) {
    LogCallback(std::move(message), priority);
  });
  Debug::Log.WriteLine("Ready", Priority::Status);

  InitializeContext();

  QDir::setCurrent(QCoreApplication::applicationDirPath());
  Debug::Log.WriteLine("Current Working Directory: " + QDir::currentPath().toStdString(),
                       Priority::Info);

  PlacePanels();
  ArrangeDocks();
  connect(ui_->assetsDock, &QDockWidget::visibilityChanged, &asset_browser_, [this](bool visible) {
    if (visible) asset_browser_.OnChanged();
  });
  connect(ui_->hierarchyDock, &QDockWidget::visibilityChanged, &hierarchy_, [this](bool visible) {
    if (visible) hierarchy_.OnChanged();
  });

  CreateSplitScreen();
  CreateFileActions();
  CreateViewActions();
  CreateAssetsActions();
  CreateSceneObjectsActions();
  CreateManipulatorActions();
  CreateToolbar();
  CreateMenus();
  import_progress_ = std::make_unique<ImportProgressDialog>(this);

  NewScene();
  CreateWindowSurface();
}

MainWindow::~MainWindow() {
  // The listener captures this window; it must not outlive it.
  Debug::Log.DetachListener(kLogListenerName);
  // The scene's programs go in the editor's context; the views free their copies of its assets
  // in their own when they go.
  const CurrentContextScope context = UseContext();
  ReleaseScene();
  scene_manager_.ReleaseScene().reset();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (reading_ > 0) {
    // The command that reads still works on this window and its scene.
    close_requested_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

MainWindow::ReadingScope::ReadingScope(MainWindow& window)
    : window_(window), context_(window.UseContext()) {
  ++window_.reading_;
}

MainWindow::ReadingScope::~ReadingScope() {
  // Input that came while the command went on without waiting goes as well.
  UserInputDrop::DropQueued();
  if (--window_.reading_ > 0 || !window_.close_requested_) return;
  window_.close_requested_ = false;
  window_.close();
}

void MainWindow::InitializeContext() {
  // Lives as long as the window: every scene's asset manager compiles its
  // programs with a context current, and all contexts share one group.
  // It is a context of its own in the group of the process's shared context: that one is Qt's,
  // which composes the widgets' images with it, and is never made current here.
  context_ = context_ahead_.Take();
  if (context_ == nullptr) throw RenderingException("Unable to create MainWindow context");
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->create();
  if (!surface_->isValid()) throw RenderingException("Unable to create MainWindow offscreen surface");
  if (!context_->makeCurrent(surface_.get())) throw RenderingException("Unable to make MainWindow context current");
  GLRenderer::GlobalInitialize();
}

CurrentContextScope MainWindow::UseContext() const {
  return CurrentContextScope(*context_, *surface_);
}

void MainWindow::CreateWindowSurface() {
  if (testAttribute(Qt::WA_WState_Created)) return;
  // The window's surface only puts together the panels' pixels and the views' finished images,
  // one texel on each pixel, so multisampling it changes no pixel; it would only cost every
  // repaint of the window a multisampled pass and resolve over its whole area. The views made
  // their own surfaces from the process's format, and later ones still do.
  // A window takes its format from the process's when it is made, and changing the process's
  // format once the shared context exists is warned about, so the window is made, its native
  // surface let go before anything was drawn on it, and made again with its own format.
  create();
  QWindow* window = windowHandle();
  QSurfaceFormat window_format = window->requestedFormat();
  window_format.setSamples(0);
  window->destroy();
  window->setFormat(window_format);
  window->create();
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

void MainWindow::ShowFailure(const QString& text) {
  ++failures_shown_;
  failure_shown_ = text;
  ui_->statusBar->showMessage(text);
  ui_->consoleDock->show();
  ui_->consoleDock->raise();
}

void MainWindow::ClearFailure() {
  if (!failure_shown_.isEmpty() && ui_->statusBar->currentMessage() == failure_shown_) {
    ui_->statusBar->clearMessage();
  }
  failure_shown_.clear();
}

void MainWindow::ShowOutcome(const LogWatch& watch) {
  if (watch.SawError()) {
    ShowFailure(QString::fromStdString(watch.LastError()));
  } else {
    ClearFailure();
  }
}

void MainWindow::RunCommand(const std::function<void()>& command) {
  // A command that opens a dialog first takes the context again after it (ReadingScope).
  const CurrentContextScope context = UseContext();
  const LogWatch watch(Debug::Log);
  const int shown = failures_shown_;
  command();
  if (watch.SawError() && failures_shown_ == shown) {
    ShowFailure(QString::fromStdString(watch.LastError()));
  }
}

void MainWindow::customEvent(QEvent* event) {
  if (event->type() != FailureReportEvent::EventType()) {
    QMainWindow::customEvent(event);
    return;
  }
  ShowFailure(static_cast<FailureReportEvent*>(event)->Text());
  event->accept();
}

void MainWindow::AppendToConsole(const QString& text) {
  QTextEdit* console = ui_->console;
  QTextDocument* document = console->document();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  if (!document->isEmpty()) cursor.insertBlock();
  cursor.insertText(text);  // a message of several lines makes several blocks
  // One block per line; once lines were dropped, the first block counts them. A console cleared
  // meanwhile holds no such block and starts counting afresh.
  const bool counted = document->firstBlock().userState() == kDroppedLinesBlock;
  if (!counted) console_dropped_ = 0;
  const int excess = document->blockCount() - (counted ? 1 : 0) - kConsoleLines;
  if (excess > 0) {
    QTextCursor oldest(document);
    oldest.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, counted ? 1 : 0);
    oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    oldest.removeSelectedText();
    console_dropped_ += excess;
    QTextCursor first(document);
    if (counted) {
      first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else {
      first.insertBlock();
      first.block().setUserState(-1);
      first.movePosition(QTextCursor::PreviousBlock);
    }
    first.insertText(QStringLiteral("(%L1 earlier lines dropped)").arg(console_dropped_));
    first.block().setUserState(kDroppedLinesBlock);
  }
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

void MainWindow::PlacePanels() {
  ui_->assetsLayout->setContentsMargins(0, 0, 0, 0);
  ui_->hierarchyLayout->setContentsMargins(0, 0, 0, 0);
  ui_->inspectorLayout->setContentsMargins(0, 0, 0, 0);
  ui_->animatorLayout->setContentsMargins(0, 0, 0, 0);
  ui_->assetsLayout->addWidget(&asset_browser_);
  ui_->hierarchyLayout->addWidget(&hierarchy_);
  ui_->inspectorLayout->addWidget(&inspector_);
  ui_->animatorLayout->addWidget(&animation_widget_);

  connect(&hierarchy_, &HierarchyView::AssetPickerRequested, &asset_browser_,
          &AssetBrowser::OnAssetPicker);
  connect(&hierarchy_, &HierarchyView::InspectableSelected, &inspector_,
          &Inspector::OnSelectInspectable);
  connect(&hierarchy_, &HierarchyView::InspectableAdded, &inspector_,
          &Inspector::OnAddInspectable);
  connect(&asset_browser_, &AssetBrowser::InspectableSelected, &inspector_,
          &Inspector::OnSelectInspectable);
  connect(&asset_browser_, &AssetBrowser::InspectableAdded, &inspector_,
          &Inspector::OnAddInspectable);
  // Pages of removed items must go before their items do.
  connect(&hierarchy_, &HierarchyView::InspectableRemoved, &inspector_,
          &Inspector::OnRemoveInspectable);
  connect(&asset_browser_, &AssetBrowser::InspectableRemoved, &inspector_,
          &Inspector::OnRemoveInspectable);
}

// The hand-over to a scene (ShowScene, next), then the layouts it changed are settled.
void MainWindow::SetScene(Scene& scene) {
  // Releasing, the cursor, the length and the rate each change the curve plot: it is drawn once,
  // when the hand-over is done.
  const ReplotHold replot_hold(*animation_widget_.GetCurvesPlot());
  ShowScene(scene);
  SettleLayouts();
}

// The only place where the editor changes scenes. The previous scene may still
// be alive or already destroyed (the scene manager destroys it while making the
// next one, or it may go before the next one exists): everything that follows a
// scene does so through scoped connections, so nothing here depends on which.
//   1. Release: the main window lets go of the previous scene (its deletion
//      notices, the selection, the grid; "Filter Selected" off), then every view,
//      the hierarchy, the asset browser and the animation panel (no object shown).
//   2. The main window takes the scene and follows its deletions.
//   3. Every view shows it from the scene's own navigation camera; view 2, 3
//      and 0 take the X, Y and Z presets, view 1 stays perspective.
//   4. The hierarchy, the asset browser and the animation panel show it; the
//      panel takes its length, then its FPS.
//   5. The handlers of the hierarchy's and the animation panel's signals are
//      connected again, once each.
//   6. The editor grid is built in the scene.
//   7. The scene shows its animated values at the cursor (0), where its first played step will
//      also start.
void MainWindow::ShowScene(Scene& scene) {
  const ReplotHold replot_hold(*animation_widget_.GetCurvesPlot());
  {
    // On their way to the new scene the views pass through their navigation cameras: the
    // buttons show only where they end, so those that end on the camera they showed before are
    // not touched at all.
    const CameraButtonsHold camera_buttons_hold(scene_windows_);
    ReleaseScene();

    scene_ = &scene;
    // Deleting the selected object need not produce a new selection; the main
    // window lets go of it in the deletion notice.
    scene_connection_ = scene.object_deleted_.Connect(this, &MainWindow::OnSceneObjectDeleted);

    for (SceneWindow* view : scene_windows_) view->SetScene(scene, nullptr);
    if (scene_windows_.size() >= 4) {
      scene_windows_[2]->SetOrthoX();
      scene_windows_[3]->SetOrthoY();
      scene_windows_[0]->SetOrthoZ();
    }
  }

  hierarchy_.SetScene(scene);
  asset_browser_.SetScene(scene);
  animation_widget_.SetScene(scene);
  animation_widget_.SetAnimationLength(static_cast<unsigned>(scene.GetAnimationLength()));
  animation_widget_.SetFPS(static_cast<unsigned>(scene.GetFPS()));
  // The new scene starts at the cursor, 0: its first played step is not measured from the
  // previous scene's time, and its animated properties show their values there.
  last_animation_time_ = animation_widget_.GetCursorTime();

  ConnectSceneHandlers();
  BuildGrid();
  ShowAnimationTime(last_animation_time_);
}

void MainWindow::SettleLayouts() {
  // A layout that changes asks its parent's layout to follow with an event of its own, one level
  // per round of events; each round that reached the screen alone would repaint the whole window
  // (with GL views in it, Qt composes every repaint of the window through GL). The levels are
  // processed here, until a round finds no request left.
  LayoutRequestCounter requests;
  qApp->installEventFilter(&requests);
  for (int level = 0; level < kMaxLayoutLevels; ++level) {
    requests.count = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (requests.count == 0) break;
  }
  qApp->removeEventFilter(&requests);
  // Item views lay their items out from a zero timer, and their headers their sections; each
  // asks for another paint when it runs (even a view covered by another dock's tab does). Done
  // now, the window's next paint shows them with the rest. Looking up a header position runs its
  // pending layout and resize, as the header's own paint would.
  QAbstractItemView* const views[] = {&hierarchy_, &asset_browser_,
                                      animation_widget_.GetPropertiesView()};
  for (QAbstractItemView* view : views) {
    if (view == nullptr || !view->isVisible()) continue;
    view->doItemsLayout();
    if (auto* tree = qobject_cast<QTreeView*>(view)) tree->header()->visualIndexAt(0);
  }
}

void MainWindow::ReleaseScene() {
  scene_connection_.Disconnect();
  scene_ = nullptr;
  selected_object_ = nullptr;
  grid_ = nullptr;
  if (QAction* filter = action_manager_["Filter Selected"]) filter->setEnabled(false);
  for (SceneWindow* view : scene_windows_) view->ReleaseScene();
  hierarchy_.ReleaseScene();
  asset_browser_.ReleaseScene();
  animation_widget_.ReleaseScene();
}

void MainWindow::ConnectSceneHandlers() {
  QObject::disconnect(&hierarchy_, nullptr, this, nullptr);
  QObject::disconnect(&animation_widget_, nullptr, this, nullptr);

  connect(&hierarchy_, &HierarchyView::ObjectParentChanged, this,
          [this](uint64_t object_id, uint64_t parent_id) {
            scene_->ReparentSceneObject(object_id, parent_id);
          });
  connect(&hierarchy_, &HierarchyView::ObjectDuplicated, this,
          [this](uint64_t uid) { scene_->DuplicateSceneObject(uid); });
  connect(&hierarchy_, &HierarchyView::ObjectDeleted, this,
          [this](uint64_t uid) { scene_->DeleteSceneObject(uid); });
  connect(&hierarchy_, &HierarchyView::ObjectFocused, this, [this](uint64_t uid) {
    SceneObject* object = scene_->FindSceneObject(uid);
    if (object == nullptr || object->GetTransform() == nullptr) return;
    const glm::vec4 position = object->GetParentWorldMatrix() *
                               glm::vec4(object->GetTransform()->translation_.Get(), 1.0f);
    for (SceneWindow* view : scene_windows_) view->SetFocus(glm::vec3(position));
  });
  connect(&hierarchy_, &HierarchyView::ObjectSelected, this, &MainWindow::OnObjectSelected);

  connect(&animation_widget_, &AnimationWidget::AnimationUpdate, this,
          &MainWindow::OnAnimationUpdate);
  connect(&animation_widget_, &AnimationWidget::KeyframesChanged, this,
          &MainWindow::ShowAnimationTime);
  // Playback steps from where the cursor is when it starts, not from a time of earlier
  // playback.
  connect(&animation_widget_, &AnimationWidget::AnimationStart, this, [this] {
    last_animation_time_ = animation_widget_.GetCursorTime();
    scene_->Start();
  });
  connect(&animation_widget_, &AnimationWidget::AnimationStop, this, [this] { scene_->Stop(); });
  connect(&animation_widget_, &AnimationWidget::AnimationReset, this, [this] {
    last_animation_time_ = animation_widget_.GetCursorTime();
    scene_->Reset();
  });
  connect(&animation_widget_, &AnimationWidget::FPSChanged, this,
          [this](uint fps) { scene_->SetFPS(static_cast<int32_t>(fps)); });
  connect(&animation_widget_, &AnimationWidget::AnilengthChanged, this,
          [this](uint length) { scene_->SetAnimationLength(static_cast<int32_t>(length)); });
}

void MainWindow::OnObjectSelected(uint64_t uid) {
  selected_object_ = scene_ != nullptr ? scene_->FindSceneObject(uid) : nullptr;
  animation_widget_.ShowSceneObject(selected_object_);
  UpdateFilterAction();
}

void MainWindow::UpdateFilterAction() {
  Geometry* geometry = selected_object_ != nullptr
                           ? selected_object_->GetComponent<Geometry>(ComponentType::Geometry)
                           : nullptr;
  action_manager_["Filter Selected"]->setEnabled(geometry != nullptr &&
                                                 geometry->GetMesh() != nullptr);
}

void MainWindow::OnSceneObjectDeleted(SceneObject& object) {
  if (&object == selected_object_) {
    selected_object_ = nullptr;
    action_manager_["Filter Selected"]->setEnabled(false);
  }
  if (&object == grid_) grid_ = nullptr;
}

void MainWindow::OnAnimationUpdate(float t) {
  // Frames being written step the scene themselves.
  if (render_window_.IsRunning()) return;
  scene_->UpdatePrepass();
  // A cursor moved back is no time run: the simulation gets no negative step.
  scene_->Update(t, t >= last_animation_time_ ? t - last_animation_time_ : 0.0f);
  last_animation_time_ = t;
  for (SceneWindow* view : scene_windows_) view->Redraw();
}

void MainWindow::ShowAnimationTime(float t) {
  // Frames being written step the scene themselves.
  if (scene_ == nullptr || render_window_.IsRunning()) return;
  scene_->Evaluate(t);
  for (SceneWindow* view : scene_windows_) view->Redraw();
}

void MainWindow::BuildGrid() {
  std::vector<float> vertices;
  vertices.reserve(11 * 12);
  for (int i = -5; i <= 5; ++i) {
    const float x = 0.5f * i;
    vertices.insert(vertices.end(), {-2.5f, x, 0.0f, 2.5f, x, 0.0f, x, -2.5f, 0.0f, x, 2.5f, 0.0f});
  }
  grid_ = scene_->CreateSceneObject("Grid");
  grid_->SetInternal(true);
  grid_->SetHidden(true);
  grid_->SetEnabled(action_manager_["Show Grid"]->isChecked());
  auto* geometry = grid_->AddComponent<Geometry>();
  auto* renderer = grid_->AddComponent<MeshRenderer>();
  AssetManager& assets = scene_->GetAssetManager();
  Mesh* mesh = assets.CreateMesh("Grid", MeshType::Lines, true, true);
  // A mesh asset of that name exists already (an imported "Grid" file): the
  // grid gets a line mesh of its own name rather than none.
  for (int n = 1; mesh == nullptr; ++n) {
    mesh = assets.CreateMesh("__Grid__" + std::to_string(n), MeshType::Lines, true, true);
  }
  geometry->mesh_property_.Set(mesh);
  renderer->material_.Set(assets.GetMaterial("Gray"));
  mesh->SetPositions(vertices);
  grid_->GetTransform()->Rotate(glm::vec3(1, 0, 0), 90.0);
}

void MainWindow::NewScene() {
  const CurrentContextScope context = UseContext();
  // The plot is drawn and the layouts are settled once, when the default objects are in place.
  const ReplotHold replot_hold(*animation_widget_.GetCurvesPlot());
  Scene* scene = scene_manager_.NewScene("Untitled Scene");
  scene->SetFPS(static_cast<int32_t>(animation_widget_.GetFPS()));
  scene->SetAnimationLength(static_cast<int32_t>(animation_widget_.GetAnimationLength()));
  scene_path_.clear();
  ShowScene(*scene);

  scene->CreateSphere("Sphere");

  auto place_light = [](SceneObject* light, glm::vec3 rotation) {
    Transform* transform = light->GetTransform();
    transform->rotation_.Set(rotation);
    transform->translation_.Set(glm::vec3(transform->GetMatrix() * glm::vec4(0, 2, 0, 0)));
  };
  place_light(scene->CreateDirectionalLight("Key Light"), glm::vec3(45, 45, 0));
  SceneObject* fill = scene->CreateDirectionalLight("Fill Light");
  place_light(fill, glm::vec3(-135, 45, 0));
  if (auto* light = fill->GetComponent<DirectionalLight>(ComponentType::Light)) {
    light->diffuse_.Set(glm::vec3(0.3f, 0, 0));
    light->ambient_.Set(glm::vec3(0, 0, 0));
    light->specular_.Set(glm::vec3(0, 0, 0));
  }
  SettleLayouts();
}
