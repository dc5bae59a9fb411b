#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "action_manager.h"
#include "animation/animation_widget.h"
#include "hierarchy/asset_browser.h"
#include "hierarchy/hierarchy_view.h"
#include "logger.h"
#include "opengl/context_ahead.h"
#include "opengl/current_context_scope.h"
#include "resource/asset.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "opengl/glsl_shader_factory.h"
#include "renderwindow/render_window.h"
#include "scene/scenemanager/scene_manager.h"
#include "widgets/filter_dialog.h"
#include "widgets/inspectable_item.h"
#include "widgets/inspector.h"

class QAction;
class QCloseEvent;
class QOffscreenSurface;
class QOpenGLContext;
class QSplitter;
class QWidget;
class SceneCamera;
class SceneObject;
class SceneWindow;
class Ui_MainWindow;
class ImportProgressDialog;
class LogWatch;

// The editor's one top-level window. It holds the panels, the scene manager,
// the dialogs, the action registry and the viewports; it owns the hidden
// OpenGL context every scene needs, routes every log line to its console and
// status bar, and hands each new scene to every view and panel.
//
// The editor's context is current for all GL work the window starts outside a view's paint:
// scene loads, New Scene, imports and the other commands, the end of the window (a view's paint
// leaves its own context current). Buffers, textures and programs made in it are shared with
// every view; nothing it makes there is a vertex array or framebuffer.
//
// Members are declared in construction order; destruction runs the other way.
// The destructor lets go of the scene and destroys it first (ReleaseScene), with the editor's
// context current, so the panels and the views, which are children of the form and go last with
// the QMainWindow base, may then go in any order. The context and its surface go with the
// members, after everything made in them.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Listener on Debug::Log under the name "MainWindow".
  void LogCallback(std::string message, Priority priority);
  // The console keeps this many of the newest lines; a first line then counts the ones dropped.
  static constexpr int kConsoleLines = 10000;

  // Creates the hidden context, shared with every GL widget, and makes it
  // current on an offscreen surface; throws RenderingException.
  void InitializeContext();
  // The editor's context, current on its offscreen surface while the result lives.
  CurrentContextScope UseContext() const;

  // The whole hand-over to a scene the scene manager has just made current:
  // everything lets go of the previous scene, then shows this one. The order
  // is written down in the definition.
  void SetScene(Scene& scene);
  // Builds the default scene.
  void NewScene();

  // For the tests and the end-to-end probe.
  Scene* GetScene() const { return scene_; }
  SceneObject* GetGrid() const { return grid_; }
  SceneObject* GetSelectedObject() const { return selected_object_; }
  ActionManager& GetActions() { return action_manager_; }
  const std::vector<SceneWindow*>& GetSceneWindows() const { return scene_windows_; }
  HierarchyView& GetHierarchy() { return hierarchy_; }
  AnimationWidget& GetAnimationWidget() { return animation_widget_; }
  const std::string& GetScenePath() const { return scene_path_; }
  QOpenGLContext* GetContext() const { return context_.get(); }

  // Handlers of the file and asset actions.
  void OpenScene();
  void SaveScene();
  void SaveSceneAs();
  void SaveMovieFrames();
  void CreateMaterial();
  void CreateShaderProgram();
  void ImportMesh();
  void ImportTexture();
  void FilterSelected();

  // A request that failed: the status bar names `text` and the console comes to the front,
  // since it may sit behind another tab. A later request that succeeds takes the text away.
  void ShowFailure(const QString& text);

  // Split screen.
  void ShowSplit();
  void HideSplit();
  void CheckSplitState();

 protected:
  // Takes the failure reports of the panels' widgets (FailureReportEvent).
  void customEvent(QEvent* event) override;
  // A close request made while a command reads files closes the window once it is done.
  void closeEvent(QCloseEvent* event) override;

 private:
  // A file command succeeded: a failure still named in the status bar is no longer news.
  void ClearFailure();
  // The end of a file command that watched the log: the last error it logged is shown as its
  // failure, and without one a failure shown before is cleared.
  void ShowOutcome(const LogWatch& watch);
  // Runs the handler of a menu or toolbar command. An error it logged without showing a failure
  // itself is shown as its failure: nothing a command fails at is left to the console alone.
  void RunCommand(const std::function<void()>& command);

  // Imports a mesh or texture file under `name`; when that replaces an asset, the console and
  // the status bar say which file it read and which the asset read before.
  void Import(AssetType type, const std::string& name, const std::string& path);

  // Held by the commands that read files (opening a scene, importing an asset) for as long as
  // they run: user input made meanwhile reaches nothing, then or later (the progress dialog
  // drops it while it keeps the window painted, the rest is dropped when the event loop takes
  // it), and a close request waits for the command's end. The editor's context is current
  // meanwhile: the files' dialog has painted the views.
  class ReadingScope {
   public:
    explicit ReadingScope(MainWindow& window);
    ~ReadingScope();
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

   private:
    MainWindow& window_;
    const CurrentContextScope context_;
  };

  // Appends one line to the console exactly as given: log text may carry
  // names and paths read from files and is never interpreted as markup.
  // Past kConsoleLines lines the oldest go, and a first line says how many.
  void AppendToConsole(const QString& text);
  void ArrangeDocks();
  void PlacePanels();
  // The main window and every view and panel let go of the current scene,
  // alive or already destroyed; nothing keeps pointing into it.
  void ReleaseScene();
  // SetScene without settling the layouts: the caller settles them when it is done.
  void ShowScene(Scene& scene);
  void ConnectSceneHandlers();
  // Runs now the layouts a hand-over left for later rounds of events, so that the window's next
  // paint is the only one needed to show the new scene.
  void SettleLayouts();
  void BuildGrid();
  void OnObjectSelected(uint64_t uid);
  void OnSceneObjectDeleted(SceneObject& object);
  void OnAnimationUpdate(float t);
  // The scene's animated properties at t, and every view redrawn: a scene shown at a time it was
  // not stepped to (a scene just shown, edited curves, after an export).
  void ShowAnimationTime(float t);
  void UpdateFilterAction();

  // Actions, toolbar and menus.
  // Connects `action` to run `handler` through RunCommand.
  void ConnectCommand(QAction* action, void (MainWindow::*handler)());
  void CreateFileActions();
  void CreateViewActions();
  void CreateAssetsActions();
  void CreateSceneObjectsActions();
  void CreateManipulatorActions();
  void CreateToolbar();
  void CreateMenus();
  template <typename Create>
  void AddCreationAction(const char* text, const char* prefix, const char* icon, Create create);
  void CreatedObject(SceneObject* object);
  void SetMouseModeAction(int mode);

  // View layout.
  void CreateSplitScreen();
  // Makes the window's own surface, without multisampling, unless it exists already.
  void CreateWindowSurface();
  SceneWindow* AddSceneView(QWidget* parent, SceneCamera* camera);
  void InitializeScenewindowSignals(SceneWindow* view);
  void TearOff(SceneCamera* camera);

  // Declared first, so that they go after everything made in them; the context before its surface.
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
  // Makes the context while the members that follow and the form are built.
  ContextAhead context_ahead_;
  Scene* scene_ = nullptr;
  ScopedConnection scene_connection_;  // in the current scene's object-deleted set
  AssetBrowser asset_browser_;
  HierarchyView hierarchy_;
  AnimationWidget animation_widget_;
  Inspector inspector_;
  GLSLShaderFactory shader_factory_;
  SceneManager scene_manager_;
  FilterDialog filter_dialog_;
  RenderWindow render_window_;
  int mouse_mode_ = 0;
  std::string scene_path_;
  float last_animation_time_ = 0.0f;
  SceneObject* grid_ = nullptr;
  SceneObject* selected_object_ = nullptr;
  std::unique_ptr<Ui_MainWindow> ui_;
  ActionManager action_manager_;
  std::vector<SceneWindow*> scene_windows_;
  QSplitter* vertical_splitter_ = nullptr;
  QSplitter* top_splitter_ = nullptr;
  QSplitter* bottom_splitter_ = nullptr;
  // Shows the progress of long imports (scene loads, import commands).
  std::unique_ptr<ImportProgressDialog> import_progress_;
  int reading_ = 0;               // ReadingScopes alive
  bool close_requested_ = false;  // ... and a close request came meanwhile
  long long console_dropped_ = 0;  // lines the console has let go of
  QString failure_shown_;  // the failure the status bar was last given
  int failures_shown_ = 0;  // ShowFailure calls so far
};
