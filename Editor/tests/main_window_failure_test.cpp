// Failed commands are shown where the user looks, through the real window: the status bar names
// the failure and the Console comes to the front of the Animation tab it shares.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "hierarchy/hierarchy_view.h"
#include "logger.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "opengl/render_target.h"
#include "renderwindow/movie_frame_name.h"
#include "renderwindow/render_window.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/surface_of_revolution.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widgets/file_picker.h"
#include "widgets/inspector.h"

namespace {

// A folder nobody may write in while it lives: its mode says so, and for root, whom modes do not
// stop, the file system's immutable flag. Made() is false where neither can be had.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path) : path_(path.toStdString()) {
    if (::mkdir(path_.c_str(), 0755) != 0) return;
    if (::geteuid() != 0) {
      made_ = ::chmod(path_.c_str(), 0555) == 0;
      return;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      made_ = immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  ~ReadOnlyFolder() {
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    ::chmod(path_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
  bool immutable_ = false;
};

class MainWindowFailure : public MainWindowFileDialogTest {
 protected:
  static void SetUpTestSuite() {
    MainWindowFileDialogTest::SetUpTestSuite();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }

  void SetUp() override {
    MainWindowFileDialogTest::SetUp();
    Debug::Log.AttachListener("MainWindowFailure", [this](std::string message, Priority priority) {
      log_.emplace_back(std::move(message), priority);
    });
    console_ = window_->findChild<QDockWidget*>("consoleDock");
    animation_ = window_->findChild<QDockWidget*>("animatorDock");
    ASSERT_NE(console_, nullptr);
    ASSERT_NE(animation_, nullptr);
    ShowAnimationTab();
  }
  void TearDown() override {
    Debug::Log.DetachListener("MainWindowFailure");
    MainWindowFileDialogTest::TearDown();
  }

  // Where the user last worked: the Animation tab in front, the status bar saying something else.
  void ShowAnimationTab() {
    animation_->raise();
    window_->statusBar()->showMessage("Ready");
    Flush();
    ASSERT_FALSE(ConsoleInFront());
  }

  static void Flush() {
    for (int i = 0; i < 2; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  bool ConsoleInFront() const {
    Flush();
    return !console_->visibleRegion().isEmpty() && animation_->visibleRegion().isEmpty();
  }

  static QString Status() { return window_->statusBar()->currentMessage(); }

  // The last failure logged: its headline (priority 3) and the reason after it (priority 0,
  // indented by four spaces).
  QString LoggedFailure() const {
    for (std::size_t i = log_.size(); i-- > 0;) {
      if (log_[i].second != Priority::Error) continue;
      QString text = QString::fromStdString(log_[i].first);
      if (i + 1 < log_.size() && log_[i + 1].second == Priority::Info &&
          log_[i + 1].first.rfind("    ", 0) == 0) {
        text += ": " + QString::fromStdString(log_[i + 1].first.substr(4));
      }
      return text;
    }
    return QString();
  }

  QString PathOf(const QString& name) const { return folder_.filePath(name); }

  std::vector<std::pair<std::string, Priority>> log_;
  QDockWidget* console_ = nullptr;
  QDockWidget* animation_ = nullptr;
};

TEST_F(MainWindowFailure, AFailedSaveOrOpenIsNamedInTheStatusBarWithTheConsoleInFront) {
  ReadOnlyFolder read_only(PathOf("read-only"));
  struct Case {
    const char* name;
    std::function<bool()> run;  // false: the case cannot be set up here
    const char* headline;
  };
  const Case cases[] = {
      {"Save As into a read-only folder",
       [&] {
         if (!read_only.Made()) return false;
         Pick("Save Scene As", PathOf("read-only/scene.yaml"));
         return true;
       },
       "Could not save scene to "},
      {"Save onto a folder named as the file",
       [&] {
         Pick("Save Scene As", PathOf("taken.yaml"));
         EXPECT_EQ(window_->GetScenePath(), PathOf("taken.yaml").toStdString());
         EXPECT_TRUE(QFile::remove(PathOf("taken.yaml")));
         EXPECT_TRUE(QDir().mkdir(PathOf("taken.yaml")));
         ShowAnimationTab();
         window_->GetActions()["Save Scene"]->trigger();
         return true;
       },
       "Could not save scene to "},
      {"Open of a file that is no scene",
       [&] {
         std::ofstream(PathOf("broken.yaml").toStdString()) << "Name: [unclosed\n";
         Pick("Open Scene", PathOf("broken.yaml"));
         return true;
       },
       "Could not load scene "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAnimationTab();
    log_.clear();
    if (!c.run()) {
      ADD_FAILURE() << "no read-only folder could be made here";
      continue;
    }
    const QString failure = LoggedFailure();
    ASSERT_TRUE(failure.startsWith(c.headline)) << failure.toStdString();
    EXPECT_TRUE(failure.contains("\": ")) << "the reason follows: " << failure.toStdString();
    EXPECT_EQ(Status(), failure);
    EXPECT_TRUE(ConsoleInFront());
  }

}

// Imports, the movie export and any other command that logs an error name it as Save and Open do.
TEST_F(MainWindowFailure, AFailedImportExportOrOtherCommandIsNamedInTheStatusBar) {
  Camera* lens = nullptr;
  auto make_camera = [&] {
    if (lens != nullptr) return;
    SceneObject* camera = window_->GetScene()->CreateCamera("Shot");
    lens = camera->GetComponent<Camera>(ComponentType::Camera);
    lens->render_width_.Set(16);
    lens->render_height_.Set(16);
  };
  window_->GetAnimationWidget().SetAnimationLength(1);
  window_->GetAnimationWidget().SetFPS(2);
  const auto refused_at = [&](int width, int height) {
    make_camera();
    lens->render_width_.Set(width);
    lens->render_height_.Set(height);
    EXPECT_FALSE(AsksForAFile("Save Movie Frames"));
    lens->render_width_.Set(16);
    lens->render_height_.Set(16);
  };
  const RenderSizeLimit limit = MaxRenderSize();
  ASSERT_TRUE(limit.IsKnown());
  const auto too_large = [limit](int width, int height) {
    return "Cannot save movie frames. The render size " + std::to_string(width) + " x " +
           std::to_string(height) + " is larger than this GL can draw (" +
           std::to_string(limit.width) + " x " + std::to_string(limit.height) + ").";
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string failure;  // the start of what is logged and shown
  };
  // An import names the file by the path the asset stores.
  const auto imported = [this](const char* name) {
    return "\"" + AssetPath::ForImport(PathOf(name).toStdString()) + "\": ";
  };
  const Case cases[] = {
      {"Import Mesh of a file that is no mesh",
       [&] {
         std::ofstream(PathOf("broken.obj").toStdString()) << "\x01\x02 no mesh here\n";
         Pick("Import Mesh", PathOf("broken.obj"));
       },
       "Failed to import mesh " + imported("broken.obj") +
           "the file holds no mesh"},
      {"Import Texture of a file that is no image",
       [&] {
         std::ofstream(PathOf("broken.png").toStdString()) << "no image here\n";
         Pick("Texture", PathOf("broken.png"));
       },
       "Failed to import image " + imported("broken.png") + "not a recognised image format"},
      // What cannot be exported is refused before a file name is asked for.
      {"Save Movie Frames without a camera",
       [&] { EXPECT_FALSE(AsksForAFile("Save Movie Frames")); },
       "Cannot save movie frames. No Render Cam found."},
      {"Save Movie Frames at width 0", [&] { refused_at(0, 16); },
       "Cannot save movie frames. Width or Height cannot be 0."},
      {"Save Movie Frames at height 0", [&] { refused_at(16, 0); },
       "Cannot save movie frames. Width or Height cannot be 0."},
      {"Save Movie Frames one wider than the GL can draw",
       [&] { refused_at(limit.width + 1, 16); }, too_large(limit.width + 1, 16)},
      {"Save Movie Frames one higher than the GL can draw",
       [&] { refused_at(16, limit.height + 1); }, too_large(16, limit.height + 1)},
      {"Save Movie Frames into a missing folder",
       [&] {
         make_camera();
         Pick("Save Movie Frames", PathOf("missing/walk"));
       },
       "Cannot save movie frames. Could not write \"" +
           MovieFrameName(PathOf("missing/walk").toStdString(), 0) +
           "\": No such file or directory."},
      {"Cube after its mesh was unloaded",
       [&] {
         window_->GetScene()->GetAssetManager().UnloadMesh("Cube");
         window_->GetActions()["Cube"]->trigger();
       },
       "Mesh \"Cube\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAnimationTab();
    log_.clear();
    c.run();
    const QString failure = LoggedFailure();
    ASSERT_FALSE(failure.isEmpty());
    EXPECT_TRUE(failure.startsWith(QString::fromStdString(c.failure))) << failure.toStdString();
    EXPECT_EQ(Status(), failure);
    EXPECT_TRUE(ConsoleInFront());
  }
  EXPECT_FALSE(QFileInfo::exists(PathOf("walk_00000.png")));
}

// An export stopped by closing its window says how far it came and where the frames are; the
// frames written stay.
TEST_F(MainWindowFailure, AStoppedMovieExportSaysHowManyFramesWereWrittenAndWhere) {
  SceneObject* camera = window_->GetScene()->CreateCamera("Shot");
  auto* lens = camera->GetComponent<Camera>(ComponentType::Camera);
  lens->render_width_.Set(16);
  lens->render_height_.Set(16);
  window_->GetAnimationWidget().SetAnimationLength(2);
  window_->GetAnimationWidget().SetFPS(24);
  auto* render_window = window_->findChild<RenderWindow*>();
  ASSERT_NE(render_window, nullptr);
  // Closed once the title reports the third frame (index 2).
  const QMetaObject::Connection closing = QObject::connect(
      render_window, &QWidget::windowTitleChanged, render_window,
      [render_window](const QString& title) {
        if (title.startsWith("Saving frames (2 of ")) render_window->close();
      });
  Pick("Save Movie Frames", PathOf("walk"));
  QObject::disconnect(closing);

  const std::string base = PathOf("walk").toStdString();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(MovieFrameName(base, frame)))) << frame;
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(MovieFrameName(base, 3))));
  EXPECT_EQ(Status().toStdString(), "Saving movie frames stopped: 3 of 48 frames written, from \"" +
                                        MovieFrameName(base, 0) + "\" to \"" +
                                        MovieFrameName(base, 2) + "\".");
}

// A failure shown is cleared by the next command that succeeds, and only then.
TEST_F(MainWindowFailure, ASucceedingSaveTakesTheFailureAway) {
  Pick("Save Scene As", PathOf("missing/scene.yaml"));
  const QString failure = Status();
  ASSERT_TRUE(failure.startsWith("Could not save scene to ")) << failure.toStdString();
  Pick("Save Scene As", PathOf("good.yaml"));
  EXPECT_TRUE(QFileInfo(PathOf("good.yaml")).isFile());
  EXPECT_EQ(Status(), QString());

  // Something else the status bar shows meanwhile stays.
  Pick("Save Scene As", PathOf("missing/scene.yaml"));
  window_->statusBar()->showMessage("Ready");
  window_->GetActions()["Save Scene"]->trigger();
  EXPECT_EQ(Status(), QString("Ready"));
}

// A surface of revolution whose profile cannot be read: picked in the inspector, or named by a
// scene being opened. The scene opens, but the failure is shown as a failed command is.
TEST_F(MainWindowFailure, AnUnreadableProfileIsNamedInTheStatusBarWithTheConsoleInFront) {
  const QString bad = PathOf("bad.apts");
  std::ofstream(bad.toStdString()) << "0 1\nnot a number\n";
  SceneObject* object = window_->GetScene()->CreateSurfaceOfRevolution("Vase");
  window_->GetHierarchy().SelectObject(*object);
  Flush();
  auto* inspector = window_->findChild<Inspector*>();
  ASSERT_NE(inspector, nullptr);
  auto* picker = inspector->currentWidget()->findChild<FilePicker*>();
  ASSERT_NE(picker, nullptr);

  log_.clear();
  RunOnNextModal([bad](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(bad);
    dialog.accept();
  });
  picker->GetButton()->click();
  QString failure = LoggedFailure();
  ASSERT_FALSE(failure.isEmpty());
  EXPECT_TRUE(failure.contains("bad.apts")) << failure.toStdString();
  EXPECT_EQ(Status(), failure);
  EXPECT_TRUE(ConsoleInFront());

  // Saved with a good profile that is gone when the scene is opened again.
  const QString good = PathOf("vase.apts");
  std::ofstream(good.toStdString()) << "0 1\n1 0\n";
  auto* surface =
      object->GetComponent<SurfaceOfRevolution>(ComponentType::Geometry);
  ASSERT_NE(surface, nullptr);
  surface->curve_.Set(good.toStdString());
  Pick("Save Scene As", PathOf("vase.yaml"));
  ASSERT_TRUE(QFile::remove(good));
  ShowAnimationTab();
  log_.clear();
  Pick("Open Scene", PathOf("vase.yaml"));
  EXPECT_EQ(window_->GetScenePath(), PathOf("vase.yaml").toStdString());
  failure = LoggedFailure();
  ASSERT_TRUE(failure.contains("vase.apts")) << failure.toStdString();
  EXPECT_TRUE(Status().endsWith(failure)) << Status().toStdString();
  EXPECT_TRUE(ConsoleInFront());
}

// A scene that opens with warnings says so in the status bar, with their count and the first of
// them, and brings the Console to the front, where they are; a clean open shows nothing of the
// kind. What is shown stays until the next status message.
TEST_F(MainWindowFailure, AnOpenThatWarnedSaysSoInTheStatusBarWithTheConsoleInFront) {
  Pick("Save Scene As", PathOf("clean.yaml"));
  std::string text;
  {
    std::ifstream in(PathOf("clean.yaml").toStdString());
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t hierarchy = text.find("\nHierarchy:");
  ASSERT_NE(hierarchy, std::string::npos);
  std::ofstream(PathOf("misspelt.yaml").toStdString())
      << text.substr(0, hierarchy) + "\nHierachy:" + text.substr(hierarchy + 11);
  std::ofstream(PathOf("twice.yaml").toStdString())
      << "Name: Twice\nAnimation Length: 1\nAnimation FPS: 24\n"
         "Assets:\n    Textures:\n        Default Texture: assets/checkers.png\n"
         "Hierachy:\n    Tree: {}\n";
  struct Case {
    const char* file;
    std::size_t warnings;
    const char* counted;
  };
  for (const Case& c : {Case{"clean.yaml", 0, ""}, Case{"misspelt.yaml", 1, "1 warning"},
                        Case{"twice.yaml", 2, "2 warnings"}}) {
    SCOPED_TRACE(c.file);
    ShowAnimationTab();
    log_.clear();
    Pick("Open Scene", PathOf(c.file));
    ASSERT_EQ(window_->GetScenePath(), PathOf(c.file).toStdString());
    std::vector<std::string> warnings;
    for (const auto& [line, priority] : log_) {
      EXPECT_NE(priority, Priority::Error) << line;
      if (priority == Priority::Warning) warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings == 0) {
      EXPECT_EQ(Status().toStdString(), "Ready");
      EXPECT_FALSE(ConsoleInFront());
      continue;
    }
    EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                           [](const std::string& warning) {
                             return warning.find("\"Hierachy\" (line ") != std::string::npos;
                           }),
              warnings.end());
    // The first warning as the tail of the sentence, its first word without its capital.
    QString first = QString::fromStdString(warnings.front());
    first[0] = first[0].toLower();
    EXPECT_EQ(Status().toStdString(),
              QString("Opened \"%1\" with %2: %3; see the Console")
                  .arg(c.file, c.counted, first)
                  .toStdString());
    EXPECT_TRUE(ConsoleInFront());
  }
  const QString shown = Status();
  Flush();
  EXPECT_EQ(Status(), shown);
  Debug::Log.WriteLine("Next", Priority::Status);
  EXPECT_EQ(Status(), QString("Next"));
}

}  // namespace
