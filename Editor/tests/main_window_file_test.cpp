// Open, Save and Save As through the real main window and its file dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animation/animation_widget.h"
#include "animation/curves_plot.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "logger.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "scene/components/geometry.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widget_test_support.h"
#include "widgets/file_picker.h"

namespace {

class MainWindowFile : public MainWindowFileDialogTest {
 protected:
  std::string PathOf(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void PickThrough(const char* action, const std::string& file) {
    Pick(action, QString::fromStdString(file));
  }

  static SceneObject* RootChild(Scene& scene, const std::string& name) {
    for (SceneObject* child : scene.GetSceneRoot()->GetChildren()) {
      if (child->GetName() == name) return child;
    }
    return nullptr;
  }

  static bool HasRootChild(Scene& scene, const std::string& name) {
    for (SceneObject* child : scene.GetSceneRoot()->GetChildren()) {
      if (child->GetName() == name) return true;
    }
    return false;
  }
};

TEST_F(MainWindowFile, SaveAsAppendsTheSuffixAndAFailureKeepsTheLastGoodFile) {
  // A name without a suffix is saved as a scene file that Open lists.
  PickThrough("Save Scene As", PathOf("first"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(PathOf("first.yaml"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("first"))));
  EXPECT_EQ(window_->GetScenePath(), PathOf("first.yaml"));
  EXPECT_EQ(window_->GetScene()->GetName(), "first");

  // A failing Save As keeps the path and the name.
  PickThrough("Save Scene As", PathOf("missing/second.yaml"));
  EXPECT_EQ(window_->GetScenePath(), PathOf("first.yaml"));
  EXPECT_EQ(window_->GetScene()->GetName(), "first");

  // So Save writes the last good file.
  window_->GetScene()->CreateSceneObject("Added After");
  window_->GetActions()["Save Scene"]->trigger();
  EXPECT_NE(ReadText(PathOf("first.yaml")).find("Added After"), std::string::npos);

  // A name with a suffix is kept as given; a cancelled dialog changes nothing.
  PickThrough("Save Scene As", PathOf("third.scene"));
  EXPECT_EQ(window_->GetScenePath(), PathOf("third.scene"));
  PickThrough("Save Scene As", "");
  EXPECT_EQ(window_->GetScenePath(), PathOf("third.scene"));
}

// A name typed without a suffix is saved with ".yaml", so the dialog's question whether to
// replace a file is about that file: typing "scene" where scene.yaml exists asks, and "No"
// keeps it.
TEST_F(MainWindowFile, SaveAsAsksBeforeReplacingTheFileItWillWrite) {
  const std::string existing = PathOf("scene.yaml");
  { std::ofstream(existing, std::ios::binary) << "the user's scene\n"; }
  const std::string before = window_->GetScenePath();

  // Types `typed` into the save dialog, answers the question whether to replace a file (if one
  // is asked, by the dialog or after it) with `answer`, and returns the question's text; a
  // dialog still open after the answer is cancelled.
  const auto save_as = [](const QString& typed, QMessageBox::StandardButton answer) {
    QString asked;
    QTimer question;
    question.setInterval(10);
    QObject::connect(&question, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      question.stop();
      asked = box->text();
      box->button(answer)->click();
    });
    bool left_open = false;
    RunOnNextModal(
        [&](QDialog& dialog) {
          auto& files = static_cast<QFileDialog&>(dialog);
          auto* name = files.findChild<QLineEdit*>("fileNameEdit");
          ASSERT_NE(name, nullptr);
          name->setText(typed);
          question.start();
          dialog.accept();
          if (files.isVisible()) files.reject();
        },
        &left_open);
    window_->GetActions()["Save Scene As"]->trigger();
    question.stop();
    EXPECT_FALSE(left_open);
    return asked;
  };

  EXPECT_EQ(save_as(QString::fromStdString(PathOf("scene")), QMessageBox::No),
            "scene.yaml already exists.\nDo you want to replace it?");
  EXPECT_EQ(ReadText(existing), "the user's scene\n");
  EXPECT_EQ(window_->GetScenePath(), before);

  // Typed as a user would, in the folder the dialog starts in.
  FilePicker::LastPath = folder_.path();
  EXPECT_EQ(save_as("scene", QMessageBox::Yes),
            "scene.yaml already exists.\nDo you want to replace it?");
  EXPECT_EQ(ReadText(existing).rfind("Name: scene\n", 0), 0u);
  EXPECT_EQ(window_->GetScenePath(), existing);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(PathOf("scene"))));

  // A typed path through a folder with a dot in its name, which the dialog leaves without a
  // suffix: the window asks the same question itself.
  ASSERT_TRUE(QDir(folder_.path()).mkpath("my.project"));
  const std::string inner = PathOf("my.project/inner.yaml");
  { std::ofstream(inner, std::ios::binary) << "kept\n"; }
  EXPECT_EQ(save_as(QString::fromStdString(PathOf("my.project/inner")), QMessageBox::No),
            "inner.yaml already exists.\nDo you want to replace it?");
  EXPECT_EQ(ReadText(inner), "kept\n");
  EXPECT_EQ(window_->GetScenePath(), existing);
}

TEST_F(MainWindowFile, OpenReplacesTheSceneOnlyWhenTheFileReads) {
  window_->GetScene()->CreateSceneObject("Stored");
  PickThrough("Save Scene As", PathOf("stored.yaml"));
  ASSERT_EQ(window_->GetScenePath(), PathOf("stored.yaml"));

  window_->NewScene();
  Scene* current = window_->GetScene();
  const std::string before = window_->GetScenePath();
  {
    std::ofstream(PathOf("broken.yaml")) << "Name: [unclosed\n";
  }
  PickThrough("Open Scene", PathOf("broken.yaml"));
  EXPECT_EQ(window_->GetScene(), current);
  EXPECT_EQ(window_->GetScenePath(), before);

  PickThrough("Open Scene", PathOf("stored.yaml"));
  ASSERT_NE(window_->GetScene(), current);
  EXPECT_EQ(window_->GetScenePath(), PathOf("stored.yaml"));
  EXPECT_EQ(window_->GetScene()->GetName(), "stored");
  EXPECT_TRUE(HasRootChild(*window_->GetScene(), "Stored"));

  // Saving the opened scene writes back to the file it came from.
  window_->GetScene()->CreateSceneObject("Second");
  window_->GetActions()["Save Scene"]->trigger();
  EXPECT_NE(ReadText(PathOf("stored.yaml")).find("Second"), std::string::npos);
}

TEST_F(MainWindowFile, OpenShowsTheValuesAtTheCursorAtTheStart) {
  AnimationWidget& panel = window_->GetAnimationWidget();
  panel.SetAnimationLength(20);
  panel.GetCurvesPlot()->MoveCursor(15.0f, true);
  ASSERT_NEAR(panel.GetCurvesPlot()->GetCursor(), 15.0f, 1e-3f);
  {
    std::ofstream(PathOf("animated.yaml"))
        << "Name: Animated\nAnimation Length: 5\nAnimation FPS: 24\n"
           "Hierarchy: {Box: {Components: {Transform: {Translation: {Value: [7, 0, 0], "
           "Curves: {X: {Interpolation: Linear, Wrap: false, Frames: [0, 50, 5, 50]}}}}}}}\n";
  }
  PickThrough("Open Scene", PathOf("animated.yaml"));
  ASSERT_EQ(window_->GetScenePath(), PathOf("animated.yaml"));
  SceneObject* box = nullptr;
  for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
    if (child->GetName() == "Box") box = child;
  }
  ASSERT_NE(box, nullptr);
  // The curve's value at the cursor, not the stored one.
  EXPECT_EQ(box->GetTransform()->translation_.Get().x, 50.0f);
  EXPECT_EQ(panel.GetCurvesPlot()->GetCursor(), 0.0f);
  EXPECT_EQ(panel.GetAnimationLength(), 5u);
}

// The selected object holds the views' gizmos, which are not written: a scene opened and saved
// again, with no edit, is written byte for byte as it was.
TEST_F(MainWindowFile, OpenThenSaveWithAnObjectSelectedWritesTheSameBytes) {
  PickThrough("Save Scene As", PathOf("same.yaml"));
  const std::string written = ReadText(PathOf("same.yaml"));
  window_->NewScene();
  PickThrough("Open Scene", PathOf("same.yaml"));
  ASSERT_EQ(window_->GetScenePath(), PathOf("same.yaml"));
  SceneObject* sphere = RootChild(*window_->GetScene(), "Sphere");
  ASSERT_NE(sphere, nullptr);
  window_->GetHierarchy().SelectObject(*sphere);
  ASSERT_EQ(window_->GetSelectedObject(), sphere);
  bool holds_gizmo = false;
  for (SceneObject* child : sphere->GetChildren()) holds_gizmo = holds_gizmo || child->IsInternal();
  ASSERT_TRUE(holds_gizmo);
  window_->GetActions()["Save Scene"]->trigger();
  EXPECT_EQ(ReadText(PathOf("same.yaml")), written);
}

// Log lines at one priority while the object lives.
class LogLines {
 public:
  explicit LogLines(Priority priority) : priority_(priority) {
    Debug::Log.AttachListener("MainWindowFileTest", [this](std::string text, Priority priority) {
      if (priority == priority_) lines_.push_back(std::move(text));
    });
  }
  ~LogLines() { Debug::Log.DetachListener("MainWindowFileTest"); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  Priority priority_;
  std::vector<std::string> lines_;
};

// A scene whose texture and mesh files are gone opens with one warning naming them, and a plain
// Save writes their entries and the references to them back.
TEST_F(MainWindowFile, OpenThenSaveKeepsWhatCouldNotBeImported) {
  {
    std::ofstream(PathOf("gone.yaml"))
        << "Name: Gone\nAnimation Length: 5\nAnimation FPS: 24\n"
           "Assets:\n    Textures:\n        bark: gone/bark.png\n"
           "    Meshes:\n        stump: gone/stump.obj\n"
           "    Materials:\n        Bark:\n            Shader: Textured Shader\n"
           "            Uniforms:\n                DiffuseMap:\n                    Value: bark\n"
           "Hierarchy:\n    Tree:\n        Components:\n"
           "            Geometry:\n                Mesh:\n                    Value: stump\n"
           "            MeshRenderer:\n                Material:\n                    Value: Bark\n";
  }
  std::vector<std::string> warnings;
  {
    LogLines log(Priority::Warning);
    PickThrough("Open Scene", PathOf("gone.yaml"));
    warnings = log.Lines();
  }
  ASSERT_EQ(window_->GetScenePath(), PathOf("gone.yaml"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("texture \"bark\" (gone/bark.png)"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("mesh \"stump\" (gone/stump.obj)"), std::string::npos) << warnings[0];

  window_->GetActions()["Save Scene"]->trigger();
  const YAML::Node document = YAML::LoadFile(PathOf("gone.yaml"));
  EXPECT_EQ(document["Assets"]["Textures"]["bark"].as<std::string>(), "gone/bark.png");
  EXPECT_EQ(document["Assets"]["Meshes"]["stump"].as<std::string>(), "gone/stump.obj");
  EXPECT_EQ(document["Assets"]["Materials"]["Bark"]["Uniforms"]["DiffuseMap"]["Value"]
                .as<std::string>(),
            "bark");
  const YAML::Node tree = document["Hierarchy"]["Tree"]["Components"];
  EXPECT_EQ(tree["Geometry"]["Mesh"]["Value"].as<std::string>(), "stump");
  EXPECT_EQ(tree["MeshRenderer"]["Material"]["Value"].as<std::string>(), "Bark");
}

// Files imported from a project folder are named from the scene's folder, so the folder can move
// and its scene, opened from there, finds them.
TEST_F(MainWindowFile, AProjectFolderOpensWhereverItMoved) {
  const QString project = folder_.filePath("project");
  ASSERT_TRUE(QDir().mkpath(project + "/textures"));
  QImage image(2, 2, QImage::Format_RGBA8888);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(project + "/textures/leaf.png"));
  {
    std::ofstream(project.toStdString() + "/pebble.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  }
  Pick("Texture", project + "/textures/leaf.png");
  Pick("Import Mesh", project + "/pebble.obj");
  Scene& scene = *window_->GetScene();
  ASSERT_NE(scene.GetAssetManager().GetMesh("pebble"), nullptr);
  SceneObject* pebble = scene.CreateSceneObject("Pebble");
  pebble->AddComponent<Geometry>()->mesh_property_.Set(scene.GetAssetManager().GetMesh("pebble"));
  Pick("Save Scene As", project + "/garden.yaml");
  ASSERT_EQ(window_->GetScenePath(), (project + "/garden.yaml").toStdString());
  YAML::Node assets = YAML::LoadFile((project + "/garden.yaml").toStdString())["Assets"];
  EXPECT_EQ(assets["Textures"]["leaf"].as<std::string>(), "./textures/leaf.png");
  EXPECT_EQ(assets["Meshes"]["pebble"].as<std::string>(), "./pebble.obj");
  EXPECT_EQ(assets["Textures"]["Checkers Texture"].as<std::string>(), "assets/checkers.png");

  const QString moved = folder_.filePath("moved here");
  ASSERT_TRUE(QDir().rename(project, moved));
  window_->NewScene();
  std::vector<std::string> errors;
  {
    LogLines log(Priority::Error);
    Pick("Open Scene", moved + "/garden.yaml");
    errors = log.Lines();
  }
  ASSERT_EQ(window_->GetScenePath(), (moved + "/garden.yaml").toStdString());
  EXPECT_TRUE(errors.empty()) << errors.front();
  AssetManager& opened = window_->GetScene()->GetAssetManager();
  EXPECT_NE(opened.GetTexture("leaf"), opened.GetDefaultTexture());
  ASSERT_NE(opened.GetMesh("pebble"), nullptr);
  auto* geometry = RootChild(*window_->GetScene(), "Pebble")->GetComponent<Geometry>(
      ComponentType::Geometry);
  EXPECT_EQ(geometry->GetMesh(), opened.GetMesh("pebble"));
  window_->GetActions()["Save Scene"]->trigger();
  assets = YAML::LoadFile((moved + "/garden.yaml").toStdString())["Assets"];
  EXPECT_EQ(assets["Textures"]["leaf"].as<std::string>(), "./textures/leaf.png");
  EXPECT_EQ(assets["Meshes"]["pebble"].as<std::string>(), "./pebble.obj");
}

}  // namespace
