// The main window's scene, asset and export commands.
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include <cstddef>
#include <string>

#include "mainwindow/main_window.h"
#include "animation/curves_plot.h"
#include "log_watch.h"
#include "logger.h"
#include "mesh_processing.h"
#include "properties/file_property.h"
#include "renderwindow/animation_settings.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
#include "resource/mesh.h"
#include "scene/components/geometry.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"
#include "widgets/file_picker.h"

namespace {

// Qt's own dialog, starting in the shared last-used directory; empty when
// cancelled.
QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, FilePicker::LastPath, filter, nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

// The save dialog adds `suffix` to a name typed without one before it asks whether to replace
// an existing file, so that the question is about the file that will be written.
QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& suffix = QString()) {
  QFileDialog dialog(parent, caption, FilePicker::LastPath, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

// A warning as the tail of a sentence: an ordinary first word loses its capital ("The scene
// file's ..." reads "the scene file's ..."); a name, a quote or an abbreviation stays as it is.
QString AsClause(const std::string& warning) {
  QString text = QString::fromStdString(warning);
  if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
  return text;
}

// What an import under a name already taken did to the asset filed there, which had been read
// from `previous_path` (empty: from no file).
std::string ReplacementNotice(const char* kind, const std::string& name,
                              const std::string& previous_path, const std::string& path) {
  const std::string head = std::string(kind) + " \"" + name + "\" ";
  if (previous_path == path) return head + "was read again from \"" + path + "\"";
  return head + "now reads \"" + path + "\" (" +
         (previous_path.empty() ? std::string("it was not read from a file")
                                : "it read \"" + previous_path + "\"") +
         ")";
}

}  // namespace

void MainWindow::OpenScene() {
  const QString path =
      OpenFileName(this, tr("Open Scene"), FilePicker::FileFilters.at(FileType::Scene));
  if (path.isEmpty()) return;
  FilePicker::LastPath = QFileInfo(path).path();
  const ReadingScope reading(*this);
  // Every curve the reader makes changes the plot; it is drawn once, after the hand-over.
  CurvesPlot& plot = *animation_widget_.GetCurvesPlot();
  plot.HoldReplots();
  const LogWatch watch(Debug::Log);
  Scene* scene = scene_manager_.LoadScene(path.toStdString());
  if (scene == nullptr) {
    plot.ReleaseReplots();
    ShowFailure(QString::fromStdString(watch.LastError()));
    return;  // the current scene stays
  }
  scene_path_ = path.toStdString();
  SetScene(*scene);
  plot.ReleaseReplots();
  // The scene opened, but what it names could not all be read (a missing profile, texture or
  // mesh): the user should not find out later.
  if (watch.SawError()) {
    ShowFailure(tr("Scene opened with errors: %1").arg(QString::fromStdString(watch.LastError())));
  } else if (watch.WarningCount() > 0) {
    // A warning may mean that much of the file was not read (a misspelt section is ignored), and
    // the next save would write the scene as it opened.
    const std::size_t count = watch.WarningCount();
    ShowFailure(tr("Opened \"%1\" with %2 %3: %4; see the Console")
                    .arg(QFileInfo(path).fileName())
                    .arg(count)
                    .arg(count == 1 ? tr("warning") : tr("warnings"))
                    .arg(AsClause(watch.FirstWarning())));
  } else {
    ClearFailure();
  }
}

void MainWindow::SaveScene() {
  if (scene_ == nullptr) return;
  if (scene_path_.empty()) {
    SaveSceneAs();
    return;
  }
  // A failure keeps the path, so that the next Save tries the same file.
  const LogWatch watch(Debug::Log);
  if (scene_manager_.SaveScene(scene_->GetName(), scene_path_, *scene_)) {
    ClearFailure();
  } else {
    ShowFailure(QString::fromStdString(watch.LastError()));
  }
}

void MainWindow::SaveSceneAs() {
  if (scene_ == nullptr) return;
  // Open lists only scene files, so a name without a suffix gets theirs.
  QString path = SaveFileName(this, tr("Save Scene"), FilePicker::FileFilters.at(FileType::Scene),
                              QStringLiteral("yaml"));
  if (path.isEmpty()) return;
  FilePicker::LastPath = QFileInfo(path).path();
  if (QFileInfo(path).suffix().isEmpty()) {
    // The dialog leaves a name alone when a folder of a typed path has a dot; the question it
    // would have asked is asked here.
    path += QStringLiteral(".yaml");
    const QFileInfo written(path);
    if (written.exists() &&
        QMessageBox::warning(this, tr("Save Scene"),
                             tr("%1 already exists.\nDo you want to replace it?")
                                 .arg(written.fileName()),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes) {
      return;
    }
  }
  // A failed save keeps the previous path and name, so that a later Save writes the last good
  // file rather than the one that failed.
  const LogWatch watch(Debug::Log);
  if (scene_manager_.SaveScene(QFileInfo(path).baseName().toStdString(), path.toStdString(),
                               *scene_)) {
    scene_path_ = path.toStdString();
    ClearFailure();
  } else {
    ShowFailure(QString::fromStdString(watch.LastError()));
  }
}

void MainWindow::CreateMaterial() {
  static int32_t counter = 0;
  const std::string name = "Material " + std::to_string(++counter);
  if (scene_ != nullptr) scene_->GetAssetManager().CreateMaterial(name, false);
}

void MainWindow::CreateShaderProgram() {
  static int32_t counter = 0;
  const std::string name = "Shader " + std::to_string(++counter);
  if (scene_ != nullptr) scene_->GetAssetManager().CreateShaderProgram(name, false);
}

void MainWindow::ImportMesh() {
  if (scene_ == nullptr) return;
  const QString path = OpenFileName(this, tr("Open File"), FilePicker::FileFilters.at(FileType::Mesh));
  if (path.isEmpty()) return;
  FilePicker::LastPath = QFileInfo(path).path();
  const ReadingScope reading(*this);
  const LogWatch watch(Debug::Log);
  // Inside the working directory relative to it, like the built-in assets; elsewhere absolute,
  // and a scene file then names it relative to its own folder.
  Import(AssetType::Mesh, QFileInfo(path).baseName().toStdString(),
         AssetPath::ForImport(path.toStdString()));
  ShowOutcome(watch);
}

void MainWindow::ImportTexture() {
  if (scene_ == nullptr) return;
  const QString path =
      OpenFileName(this, tr("Open File"), FilePicker::FileFilters.at(FileType::Image));
  if (path.isEmpty()) return;
  FilePicker::LastPath = QFileInfo(path).path();
  const ReadingScope reading(*this);
  const LogWatch watch(Debug::Log);
  Import(AssetType::Texture, QFileInfo(path).baseName().toStdString(),
         AssetPath::ForImport(path.toStdString()));
  ShowOutcome(watch);
}

void MainWindow::Import(AssetType type, const std::string& name, const std::string& path) {
  AssetManager& assets = scene_->GetAssetManager();
  const Asset* previous = assets.FindAsset(type, name);
  const std::string previous_path = previous != nullptr ? previous->GetPath() : std::string();
  const bool mesh = type == AssetType::Mesh;
  const bool imported = mesh ? assets.LoadMesh(name, path) : assets.LoadTexture(name, path);
  if (!imported || previous == nullptr) return;
  // Everything that showed the asset shows the new one now: the user should know which file.
  const std::string notice =
      ReplacementNotice(mesh ? "Mesh" : "Texture", name, previous_path, path);
  Debug::Log.WriteLine(notice, Priority::Info);
  statusBar()->showMessage(QString::fromStdString(notice));
}

void MainWindow::FilterSelected() {
  if (filter_dialog_.exec() != QDialog::Accepted) return;
  if (scene_ == nullptr || selected_object_ == nullptr) return;
  auto* geometry = selected_object_->GetComponent<Geometry>(ComponentType::Geometry);
  if (geometry == nullptr || geometry->GetMesh() == nullptr) return;
  Mesh* source = geometry->GetMesh();
  const std::string name = "Filtered " + source->GetName();
  AssetManager& assets = scene_->GetAssetManager();
  Mesh* target = assets.CreateMesh(name, MeshType::Triangles, true, false);
  if (target == nullptr) target = assets.GetMesh(name);
  if (target == nullptr) return;
  for (int i = 0; i < filter_dialog_.GetIterations(); ++i) {
    MeshProcessing::FilterMesh(*source, *target, filter_dialog_.GetWeight());
    source = target;
  }
  geometry->mesh_property_.Set(target);
  for (SceneWindow* view : scene_windows_) view->Redraw();
}

void MainWindow::SaveMovieFrames() {
  if (scene_ == nullptr) return;
  AnimationSettings settings;
  settings.fps = animation_widget_.GetFPS();
  settings.length = animation_widget_.GetAnimationLength();
  {
    // What cannot be exported is said before a file name is asked for.
    const LogWatch refusal_watch(Debug::Log);
    if (!render_window_.CanExport(*scene_, settings)) {
      ShowOutcome(refusal_watch);
      ShowAnimationTime(animation_widget_.GetCursorTime());
      return;
    }
  }
  const QString path = SaveFileName(this, tr("Save Frames As"), QStringLiteral("Image Files (*.png)"));
  if (path.isEmpty()) return;
  settings.base_path = path.toStdString();
  // The export steps the scene itself; playback must not touch it meanwhile.
  animation_widget_.PauseAnimation();
  // The grid is an editor aid, not part of the movie.
  const bool grid_shown = grid_ != nullptr && grid_->IsEnabled();
  if (grid_ != nullptr) grid_->SetEnabled(false);
  const LogWatch watch(Debug::Log);
  // A refusal and a frame that could not be written are logged as errors; an export the user
  // stopped says so on the status line itself.
  render_window_.exec(*scene_, settings);
  ShowOutcome(watch);
  if (grid_ != nullptr) grid_->SetEnabled(grid_shown);
  // Ran or refused, the scene shows the cursor's time again (an export leaves it at its last
  // frame).
  ShowAnimationTime(animation_widget_.GetCursorTime());
}
