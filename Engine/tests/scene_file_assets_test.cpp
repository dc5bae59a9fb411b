// What a scene file keeps of its assets: entries that could not be imported and the references
// to them, the files of a project folder that moved, and meshes that no file holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <unistd.h>

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "properties/group_property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/surface_of_revolution.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/yaml_glm.h"
#include "scene_manager_fixture.h"

namespace {

class SceneFileAssetsTest : public SceneManagerFixture {
 protected:
  static SceneObject* Child(Scene& scene, const std::string& name) {
    for (SceneObject* object : scene.GetSceneRoot()->GetChildren()) {
      if (object->GetName() == name) return object;
    }
    return nullptr;
  }

  static Geometry* GeometryOf(SceneObject* object) {
    return object == nullptr ? nullptr : object->GetComponent<Geometry>(ComponentType::Geometry);
  }

  std::vector<std::string> LinesAt(Priority priority) const {
    std::vector<std::string> lines;
    for (const LogLine& line : log_) {
      if (line.second == priority) lines.push_back(line.first);
    }
    return lines;
  }

  bool Logged(const std::string& text) const {
    for (const LogLine& line : log_) {
      if (line.first == text) return true;
    }
    return false;
  }

  static bool WriteTriangleFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    return static_cast<bool>(out);
  }

  static bool WriteImage(const std::string& path) {
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.fill(Qt::green);
    return image.save(QString::fromStdString(path));
  }
};

// A file whose textures and meshes are missing: their entries, and every reference to them by
// name, are written back by the next save, after one warning that lists them.
TEST_F(SceneFileAssetsTest, EntriesThatFailToImportAreKeptWithTheirReferences) {
  const std::string text =
      "Name: Moved\nAnimation Length: 5\nAnimation FPS: 24\n"
      "Assets:\n"
      "    Textures:\n"
      "        Checkers Texture: moved/checkers.png\n"
      "        brick: missing/brick.png\n"
      "    Meshes:\n"
      "        rock: missing/rock.obj\n"
      "    Materials:\n"
      "        Wall:\n"
      "            Shader: Textured Shader\n"
      "            Uniforms:\n"
      "                DiffuseMap:\n"
      "                    Value: brick\n"
      "Hierarchy:\n"
      "    Rock:\n"
      "        Components:\n"
      "            Geometry:\n"
      "                Mesh:\n"
      "                    Value: rock\n"
      "            MeshRenderer:\n"
      "                Material:\n"
      "                    Value: Gone Material\n";
  const std::string path = WriteText("moved.yaml", text);
  Scene* scene = manager_->LoadScene(path);
  ASSERT_NE(scene, nullptr);

  // Today's lines stay, and one warning names all three entries.
  EXPECT_TRUE(Logged("Mesh not imported \"rock\""));
  EXPECT_TRUE(Logged("Texture not imported \"brick\""));
  const std::vector<std::string> warnings = LinesAt(Priority::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  for (const char* named : {"texture \"Checkers Texture\" (moved/checkers.png)",
                            "texture \"brick\" (missing/brick.png)",
                            "mesh \"rock\" (missing/rock.obj)"}) {
    EXPECT_NE(warnings[0].find(named), std::string::npos) << named << " in " << warnings[0];
  }
  EXPECT_EQ(warnings[0].rfind("Could not import 3 assets", 0), 0u) << warnings[0];
  // The built-in texture stayed, and nothing is drawn with the missing ones.
  EXPECT_NE(scene->GetAssetManager().GetTexture("Checkers Texture")->GetPath(), "");
  EXPECT_EQ(GeometryOf(Child(*scene, "Rock"))->GetMesh(), nullptr);

  // Saved twice (through a second load), the file keeps every entry and reference.
  const std::string saved = PathOf("saved.yaml");
  ASSERT_TRUE(manager_->SaveScene("Moved", saved, *scene));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const YAML::Node document = YAML::LoadFile(saved);
    const YAML::Node assets = document["Assets"];
    EXPECT_EQ(assets["Textures"]["Checkers Texture"].as<std::string>(), "moved/checkers.png");
    EXPECT_EQ(assets["Textures"]["brick"].as<std::string>(), "missing/brick.png");
    EXPECT_EQ(assets["Meshes"]["rock"].as<std::string>(), "missing/rock.obj");
    EXPECT_EQ(assets["Meshes"]["Teapot"].as<std::string>(), "assets/teapot.obj");
    EXPECT_EQ(assets["Materials"]["Wall"]["Uniforms"]["DiffuseMap"]["Value"].as<std::string>(),
              "brick");
    const YAML::Node rock = document["Hierarchy"]["Rock"]["Components"];
    EXPECT_EQ(rock["Geometry"]["Mesh"]["Value"].as<std::string>(), "rock");
    EXPECT_EQ(rock["MeshRenderer"]["Material"]["Value"].as<std::string>(), "Gone Material");
    if (pass == 0) {
      scene = manager_->LoadScene(saved);
      ASSERT_NE(scene, nullptr);
      ASSERT_TRUE(manager_->SaveScene("Moved", saved, *scene));
    }
  }

  // A reference the user sets anew forgets the missing name; a texture imported under a kept
  // name takes the entry's place.
  Geometry* geometry = GeometryOf(Child(*scene, "Rock"));
  geometry->mesh_property_.Set(scene->GetAssetManager().GetMesh("Teapot"));
  const std::string image = PathOf("brick.png");
  ASSERT_TRUE(WriteImage(image));
  ASSERT_TRUE(scene->GetAssetManager().LoadTexture("brick", image));
  EXPECT_EQ(scene->GetAssetManager().FindUnavailable(AssetType::Texture, "brick"), nullptr);
  ASSERT_TRUE(manager_->SaveScene("Moved", saved, *scene));
  const YAML::Node document = YAML::LoadFile(saved);
  EXPECT_EQ(document["Hierarchy"]["Rock"]["Components"]["Geometry"]["Mesh"]["Value"].as<std::string>(),
            "Teapot");
  EXPECT_EQ(document["Assets"]["Textures"]["brick"].as<std::string>(), "./brick.png");
}

// A scene opened without an unavailable asset warns about nothing.
TEST_F(SceneFileAssetsTest, AFileWhoseAssetsAllImportGivesNoWarning) {
  Scene* scene = manager_->NewScene("Plain");
  const std::string path = PathOf("plain.yaml");
  ASSERT_TRUE(manager_->SaveScene("Plain", path, *scene));
  log_.clear();
  ASSERT_NE(manager_->LoadScene(path), nullptr);
  EXPECT_TRUE(LinesAt(Priority::Warning).empty());
  EXPECT_TRUE(manager_->GetScene()->GetAssetManager().GetUnavailableAssets().empty());
}

// A project folder (a scene and its files) is found wherever it is: relative paths missing from
// the working directory are looked up beside the scene, and files outside the working directory
// are written relative to the scene's folder; the built-in assets keep their form.
TEST_F(SceneFileAssetsTest, AProjectFolderMovesWithItsFiles) {
  const std::string project = PathOf("project");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project + "/textures")));
  ASSERT_TRUE(WriteImage(project + "/textures/wood.png"));
  ASSERT_TRUE(WriteTriangleFile(project + "/tri.obj"));

  // As written today: paths relative to the working directory, however far outside it.
  const QDir working = QDir::current();
  const std::string wood_today =
      working.relativeFilePath(QString::fromStdString(project + "/textures/wood.png")).toStdString();
  const std::string tri_today =
      working.relativeFilePath(QString::fromStdString(project + "/tri.obj")).toStdString();
  ASSERT_EQ(wood_today.rfind("../", 0), 0u);
  const std::string scene_path = WriteText(
      "project/scene.yaml",
      "Name: Project\nAnimation Length: 5\nAnimation FPS: 24\nAssets:\n    Textures:\n"
      "        wood: " + wood_today + "\n        Checkers Texture: assets/checkers.png\n"
      "    Meshes:\n        tri: " + tri_today + "\n");
  Scene* scene = manager_->LoadScene(scene_path);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetAssetManager().GetTexture("wood")->GetPath(), wood_today);
  ASSERT_TRUE(manager_->SaveScene("Project", scene_path, *scene));
  YAML::Node assets = YAML::LoadFile(scene_path)["Assets"];
  EXPECT_EQ(assets["Textures"]["wood"].as<std::string>(), "./textures/wood.png");
  EXPECT_EQ(assets["Textures"]["Checkers Texture"].as<std::string>(), "assets/checkers.png");
  EXPECT_EQ(assets["Meshes"]["tri"].as<std::string>(), "./tri.obj");
  EXPECT_EQ(assets["Meshes"]["Teapot"].as<std::string>(), "assets/teapot.obj");

  // The folder moves; its scene still finds its files, and saving elsewhere names them from
  // there.
  const std::string moved = PathOf("elsewhere/moved");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf("elsewhere"))));
  ASSERT_TRUE(QDir().rename(QString::fromStdString(project), QString::fromStdString(moved)));
  log_.clear();
  scene = manager_->LoadScene(moved + "/scene.yaml");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(LinesAt(Priority::Error).empty());
  EXPECT_TRUE(scene->GetAssetManager().GetUnavailableAssets().empty());
  EXPECT_EQ(scene->GetAssetManager().GetTexture("wood")->GetPath(),
            QDir(QString::fromStdString(moved + "/textures/wood.png")).absolutePath().toStdString());
  ASSERT_EQ(scene->GetAssetManager().GetMesh("tri")->GetPositions().size(), 9u);
  ASSERT_TRUE(manager_->SaveScene("Project", PathOf("other.yaml"), *scene));
  assets = YAML::LoadFile(PathOf("other.yaml"))["Assets"];
  EXPECT_EQ(assets["Textures"]["wood"].as<std::string>(), "./elsewhere/moved/textures/wood.png");
  EXPECT_EQ(assets["Meshes"]["tri"].as<std::string>(), "./elsewhere/moved/tri.obj");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf("sibling"))));
  ASSERT_TRUE(manager_->SaveScene("Project", PathOf("sibling/s.yaml"), *scene));
  EXPECT_EQ(YAML::LoadFile(PathOf("sibling/s.yaml"))["Assets"]["Meshes"]["tri"].as<std::string>(),
            "./../elsewhere/moved/tri.obj");
}

// A project's own shader stages move with it too.
TEST_F(SceneFileAssetsTest, AProjectsShaderStagesMoveWithIt) {
  const std::string project = PathOf("shaded");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project + "/shaders")));
  std::ofstream(project + "/shaders/plain.vert")
      << "#version 400\nin vec3 position;\nuniform mat4 model_matrix;\n"
         "void main() { gl_Position = model_matrix * vec4(position, 1.0); }\n";
  std::ofstream(project + "/shaders/plain.frag")
      << "#version 400\nuniform vec3 Tint;\nout vec4 frag_color;\n"
         "void main() { frag_color = vec4(Tint, 1.0); }\n";
  WriteText(
      "shaded/scene.yaml",
      "Name: Shaded\nAnimation Length: 5\nAnimation FPS: 24\nAssets:\n    ShaderPrograms:\n"
      "        Plain:\n            Vertex Shader: shaders/plain.vert\n"
      "            Fragment Shader: shaders/plain.frag\n");
  const std::string moved = PathOf("moved shaded");
  ASSERT_TRUE(QDir().rename(QString::fromStdString(project), QString::fromStdString(moved)));
  Scene* scene = manager_->LoadScene(moved + "/scene.yaml");
  ASSERT_NE(scene, nullptr);
  ShaderProgram* plain = scene->GetAssetManager().GetShaderProgram("Plain");
  EXPECT_FALSE(plain->GetShaderSource(ShaderType::Fragment).empty());
  bool tint = false;
  for (const ShaderInput& input : plain->GetShaderInputs()) tint = tint || input.name == "Tint";
  EXPECT_TRUE(tint);
  ASSERT_TRUE(manager_->SaveScene("Shaded", moved + "/scene.yaml", *scene));
  const YAML::Node program = YAML::LoadFile(moved + "/scene.yaml")["Assets"]["ShaderPrograms"];
  EXPECT_EQ(program["Plain"]["Vertex Shader"].as<std::string>(), "./shaders/plain.vert");
  EXPECT_EQ(program["Plain"]["Fragment Shader"].as<std::string>(), "./shaders/plain.frag");
  EXPECT_EQ(program["Textured Shader"]["Vertex Shader"].as<std::string>(), "assets/texture.vert");
}

// The file a path names, by its real location ("" when there is none).
std::string RealFile(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

// A project folder that holds an "assets" folder of its own beside the scene (a texture, a mesh
// and an edited fragment stage of the shipped files' names) and a profile moves as a whole: the
// scene opened from its new place shows the user's files, not the shipped ones, and saves the
// same text again.
TEST_F(SceneFileAssetsTest, AProjectWithAnAssetsFolderOfItsOwnMovesAsAWhole) {
  const std::string project = PathOf("project");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project + "/assets")));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project + "/profiles")));
  ASSERT_TRUE(WriteImage(project + "/assets/checkers.png"));
  ASSERT_TRUE(WriteTriangleFile(project + "/assets/teapot.obj"));
  const std::string fragment =
      "#version 400 core\nuniform vec3 Color;\nuniform float Glow;\n"
      "layout(location = 0) out vec4 frag_color;\n"
      "void main() { frag_color = vec4(Color * Glow, 1.0); }\n";
  std::ofstream(project + "/assets/default.frag") << fragment;
  std::ofstream(project + "/profiles/goblet.apts") << "0 1\n0.5 0.5\n0.25 0\n";

  // Imported as the import commands name files, picked as the inspector's file pickers do.
  Scene* scene = manager_->NewScene("Project");
  AssetManager& assets = scene->GetAssetManager();
  ASSERT_TRUE(assets.LoadTexture("checkers", AssetPath::ForImport(project + "/assets/checkers.png")));
  ASSERT_TRUE(assets.LoadMesh("teapot", AssetPath::ForImport(project + "/assets/teapot.obj")));
  const auto picked = [](const std::string& file) {
    return QDir::current().relativeFilePath(QString::fromStdString(file)).toStdString();
  };
  ShaderProgram* glow = assets.CreateShaderProgram("Glow", false);
  glow->SetShader("assets/default.vert", ShaderType::Vertex);
  glow->SetShader(picked(project + "/assets/default.frag"), ShaderType::Fragment);
  ASSERT_EQ(glow->GetShaderSource(ShaderType::Fragment), fragment);
  auto* surface = scene->CreateSurfaceOfRevolution("Goblet")->GetComponent<SurfaceOfRevolution>(
      ComponentType::Geometry);
  surface->curve_.Set(picked(project + "/profiles/goblet.apts"));
  const std::vector<std::vector<glm::vec2>> goblet = {{{0, 1}, {0.5f, 0.5f}, {0.25f, 0}}};
  ASSERT_EQ(surface->GetProfiles(), goblet);

  ASSERT_TRUE(manager_->SaveScene("Project", project + "/scene.yaml", *scene));
  const std::string text = ReadText(project + "/scene.yaml");
  const YAML::Node document = YAML::Load(text);
  const YAML::Node written = document["Assets"];
  EXPECT_EQ(written["Textures"]["checkers"].as<std::string>(), "./assets/checkers.png");
  EXPECT_EQ(written["Textures"]["Checkers Texture"].as<std::string>(), "assets/checkers.png");
  EXPECT_EQ(written["Meshes"]["teapot"].as<std::string>(), "./assets/teapot.obj");
  EXPECT_EQ(written["Meshes"]["Teapot"].as<std::string>(), "assets/teapot.obj");
  EXPECT_EQ(written["ShaderPrograms"]["Glow"]["Vertex Shader"].as<std::string>(),
            "assets/default.vert");
  EXPECT_EQ(written["ShaderPrograms"]["Glow"]["Fragment Shader"].as<std::string>(),
            "./assets/default.frag");
  EXPECT_EQ(document["Hierarchy"]["Goblet"]["Components"]["SurfaceOfRevolution"]["Curve"]["Value"]
                .as<std::string>(),
            "./profiles/goblet.apts");

  // Moved to a folder of another depth, with nothing left where it was.
  const std::string moved = PathOf("elsewhere/further/moved");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf("elsewhere/further"))));
  ASSERT_TRUE(QDir().rename(QString::fromStdString(project), QString::fromStdString(moved)));
  log_.clear();
  scene = manager_->LoadScene(moved + "/scene.yaml");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(LinesAt(Priority::Error).empty()) << LinesAt(Priority::Error).front();
  AssetManager& opened = scene->GetAssetManager();
  Texture* checkers = opened.GetTexture("checkers");
  EXPECT_EQ(RealFile(checkers->GetPath()), RealFile(moved + "/assets/checkers.png"));
  EXPECT_EQ(checkers->GetWidth(), 2u);
  EXPECT_EQ(opened.GetTexture("Checkers Texture")->GetPath(), "assets/checkers.png");
  ASSERT_NE(opened.GetMesh("teapot"), nullptr);
  EXPECT_EQ(opened.GetMesh("teapot")->GetPositions().size(), 9u);
  EXPECT_GT(opened.GetMesh("Teapot")->GetPositions().size(), 9u);
  ShaderProgram* program = opened.GetShaderProgram("Glow");
  EXPECT_EQ(program->GetShaderSource(ShaderType::Fragment), fragment);
  EXPECT_EQ(program->GetShaderPath(ShaderType::Vertex), "assets/default.vert");
  SceneObject* object = Child(*scene, "Goblet");
  ASSERT_NE(object, nullptr);
  auto* opened_surface = object->GetComponent<SurfaceOfRevolution>(ComponentType::Geometry);
  ASSERT_NE(opened_surface, nullptr);
  EXPECT_EQ(RealFile(opened_surface->curve_.Get()), RealFile(moved + "/profiles/goblet.apts"));
  EXPECT_EQ(opened_surface->GetProfiles(), goblet);

  // Saved where it is now, the scene writes the same text.
  ASSERT_TRUE(manager_->SaveScene("Project", moved + "/scene.yaml", *scene));
  EXPECT_EQ(ReadText(moved + "/scene.yaml"), text);
}

// Every path form that files written before hold reads as it did: a relative path is tried in
// the working directory first (so "assets/..." is the shipped file even beside a project's own),
// then beside the scene. Saved again, each entry still names the same file.
TEST_F(SceneFileAssetsTest, PathsOfEarlierFilesReadAsTheyDid) {
  const std::string project = PathOf("older/project");
  for (const char* folder : {"/assets", "/textures", "/shaders", "/profiles", "/../shared"}) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(project + folder)));
  }
  ASSERT_TRUE(WriteImage(project + "/assets/checkers.png"));
  ASSERT_TRUE(WriteImage(project + "/textures/wood.png"));
  ASSERT_TRUE(WriteImage(project + "/textures/leaf.png"));
  ASSERT_TRUE(WriteImage(project + "/../shared/bark.png"));
  ASSERT_TRUE(WriteImage(PathOf("moss.png")));
  ASSERT_TRUE(WriteTriangleFile(project + "/tri.obj"));
  std::ofstream(project + "/assets/default.vert") << "not the shipped stage\n";
  std::ofstream(project + "/shaders/plain.frag")
      << "#version 400 core\nuniform vec3 Color;\nlayout(location = 0) out vec4 frag_color;\n"
         "void main() { frag_color = vec4(Color, 1.0); }\n";
  std::ofstream(project + "/profiles/goblet.apts") << "0 1\n1 0\n";
  const QDir working = QDir::current();
  const auto from_working = [&](const std::string& file) {
    return working.relativeFilePath(QString::fromStdString(file)).toStdString();
  };
  const std::string leaf = from_working(project + "/textures/leaf.png");
  const std::string goblet = from_working(project + "/profiles/goblet.apts");
  ASSERT_EQ(leaf.rfind("../", 0), 0u);
  const std::string path = WriteText(
      "older/project/scene.yaml",
      "Name: Older\nAnimation Length: 5\nAnimation FPS: 24\nAssets:\n    Textures:\n"
      "        mine: assets/checkers.png\n"          // the shipped file, as always
      "        wood: textures/wood.png\n"            // beside the scene, as saves named it
      "        bark: ../shared/bark.png\n"
      "        leaf: " + leaf + "\n"                 // from the working directory
      "        moss: " + PathOf("moss.png") + "\n"   // absolute
      "    Meshes:\n        tri: tri.obj\n"
      "    ShaderPrograms:\n        Plain:\n            Vertex Shader: assets/default.vert\n"
      "            Fragment Shader: shaders/plain.frag\n"
      "Hierarchy:\n    Goblet:\n        Components:\n            SurfaceOfRevolution:\n"
      "                Curve:\n                    Value: " + goblet + "\n");
  const std::string shipped_checkers = RealFile("assets/checkers.png");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    log_.clear();
    Scene* scene = manager_->LoadScene(path);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(LinesAt(Priority::Error).empty()) << LinesAt(Priority::Error).front();
    AssetManager& assets = scene->GetAssetManager();
    struct Named {
      const char* texture;
      std::string file;
    };
    for (const Named& named : {Named{"mine", shipped_checkers},
                               Named{"wood", RealFile(project + "/textures/wood.png")},
                               Named{"bark", RealFile(project + "/../shared/bark.png")},
                               Named{"leaf", RealFile(project + "/textures/leaf.png")},
                               Named{"moss", RealFile(PathOf("moss.png"))}}) {
      EXPECT_EQ(RealFile(assets.GetTexture(named.texture)->GetPath()), named.file)
          << named.texture;
    }
    ASSERT_NE(assets.GetMesh("tri"), nullptr);
    EXPECT_EQ(RealFile(assets.GetMesh("tri")->GetPath()), RealFile(project + "/tri.obj"));
    ShaderProgram* plain = assets.GetShaderProgram("Plain");
    EXPECT_EQ(RealFile(plain->GetShaderPath(ShaderType::Vertex)),
              RealFile("assets/default.vert"));
    EXPECT_EQ(RealFile(plain->GetShaderPath(ShaderType::Fragment)),
              RealFile(project + "/shaders/plain.frag"));
    auto* surface = Child(*scene, "Goblet")->GetComponent<SurfaceOfRevolution>(
        ComponentType::Geometry);
    EXPECT_EQ(surface->GetProfiles(), (std::vector<std::vector<glm::vec2>>{{{0, 1}, {1, 0}}}));
    // The second pass reads what the first one saved.
    ASSERT_TRUE(manager_->SaveScene("Older", path, *scene));
  }
  const YAML::Node textures = YAML::LoadFile(path)["Assets"]["Textures"];
  EXPECT_EQ(textures["mine"].as<std::string>(), "assets/checkers.png");
  EXPECT_EQ(textures["bark"].as<std::string>(), "./../shared/bark.png");
}

// A scene saved through a symbolically linked folder of another depth reopens with its files,
// through the link or through the folder itself, and names files from the folder's real place.
TEST_F(SceneFileAssetsTest, ASceneReachedThroughALinkedFolderKeepsItsFiles) {
  const std::string real = PathOf("real/a/b/project");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(real + "/inside")));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf("textures"))));
  ASSERT_TRUE(WriteImage(PathOf("textures/outside.png")));
  ASSERT_TRUE(WriteImage(real + "/inside/inside.png"));
  const std::string link = PathOf("link");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

  for (const std::string& saved_through : {link, real}) {
    for (const std::string& opened_through : {link, real}) {
      SCOPED_TRACE(saved_through + " then " + opened_through);
      Scene* scene = manager_->NewScene("Linked");
      ASSERT_TRUE(scene->GetAssetManager().LoadTexture("outside", PathOf("textures/outside.png")));
      ASSERT_TRUE(
          scene->GetAssetManager().LoadTexture("inside", saved_through + "/inside/inside.png"));
      ASSERT_TRUE(manager_->SaveScene("Linked", saved_through + "/scene.yaml", *scene));
      const YAML::Node textures =
          YAML::LoadFile(real + "/scene.yaml")["Assets"]["Textures"];
      EXPECT_EQ(textures["outside"].as<std::string>(), "./../../../../textures/outside.png");
      EXPECT_EQ(textures["inside"].as<std::string>(), "./inside/inside.png");

      log_.clear();
      scene = manager_->LoadScene(opened_through + "/scene.yaml");
      ASSERT_NE(scene, nullptr);
      EXPECT_TRUE(LinesAt(Priority::Error).empty()) << LinesAt(Priority::Error).front();
      AssetManager& opened = scene->GetAssetManager();
      EXPECT_EQ(RealFile(opened.GetTexture("outside")->GetPath()),
                RealFile(PathOf("textures/outside.png")));
      EXPECT_EQ(RealFile(opened.GetTexture("inside")->GetPath()),
                RealFile(real + "/inside/inside.png"));
    }
  }
}

// A scene file opened or saved through a symbolic link to the file itself (from another folder,
// through a second link too) names and finds its files from the real file's folder, so that the
// file names the same files however it is opened.
TEST_F(SceneFileAssetsTest, ASceneOpenedThroughALinkToItsFileReadsPathsFromTheRealFolder) {
  const std::string real = PathOf("project/scenes");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(real + "/inside")));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PathOf("elsewhere/deeper"))));
  ASSERT_TRUE(WriteImage(real + "/inside/inside.png"));
  const std::string file = real + "/scene.yaml";
  std::ofstream(file) << "Name: Before\n";
  const std::string link = PathOf("elsewhere/deeper/scene.yaml");
  const std::string second = PathOf("elsewhere/second.yaml");
  ASSERT_EQ(::symlink("../../project/scenes/scene.yaml", link.c_str()), 0);
  ASSERT_EQ(::symlink("deeper/scene.yaml", second.c_str()), 0);

  for (const std::string& saved_through : {link, second, file}) {
    for (const std::string& opened_through : {link, second, file}) {
      SCOPED_TRACE(saved_through + " then " + opened_through);
      Scene* scene = manager_->NewScene("Linked");
      ASSERT_TRUE(scene->GetAssetManager().LoadTexture("inside", real + "/inside/inside.png"));
      ASSERT_TRUE(manager_->SaveScene("Linked", saved_through, *scene));
      EXPECT_EQ(YAML::LoadFile(file)["Assets"]["Textures"]["inside"].as<std::string>(),
                "./inside/inside.png");

      log_.clear();
      scene = manager_->LoadScene(opened_through);
      ASSERT_NE(scene, nullptr);
      EXPECT_TRUE(LinesAt(Priority::Error).empty()) << LinesAt(Priority::Error).front();
      ASSERT_NE(scene->GetAssetManager().GetTexture("inside"), nullptr);
      EXPECT_EQ(RealFile(scene->GetAssetManager().GetTexture("inside")->GetPath()),
                RealFile(real + "/inside/inside.png"));
    }
  }
}

// An asset renamed or imported onto the name of an entry that failed to import takes that name:
// the entry is forgotten, and the file names the live asset.
TEST_F(SceneFileAssetsTest, ALiveAssetTakesTheNameOfAnEntryThatFailedToImport) {
  const std::string path = WriteText(
      "failed.yaml",
      "Name: Failed\nAnimation Length: 5\nAnimation FPS: 24\nAssets:\n"
      "    Textures:\n        brick: missing/brick.png\n        tile: missing/tile.png\n"
      "    Meshes:\n        rock: missing/rock.obj\n        stone: missing/stone.obj\n");
  Scene* scene = manager_->LoadScene(path);
  ASSERT_NE(scene, nullptr);
  AssetManager& assets = scene->GetAssetManager();
  ASSERT_EQ(assets.GetUnavailableAssets().size(), 4u);
  ASSERT_TRUE(WriteImage(PathOf("wood.png")));
  ASSERT_TRUE(WriteTriangleFile(PathOf("pebble.obj")));

  const auto rename = [](Asset* asset, const std::string& name) {
    asset->SetName(name);
    asset->name_changed_.Invoke(name);
  };
  ASSERT_TRUE(assets.LoadTexture("wood", PathOf("wood.png")));
  rename(assets.GetTexture("wood"), "brick");
  ASSERT_TRUE(assets.LoadMesh("pebble", PathOf("pebble.obj")));
  rename(assets.GetMesh("pebble"), "rock");
  ASSERT_TRUE(assets.LoadTexture("tile", PathOf("wood.png")));
  ASSERT_TRUE(assets.LoadMesh("stone", PathOf("pebble.obj")));
  EXPECT_TRUE(assets.GetUnavailableAssets().empty());

  ASSERT_TRUE(manager_->SaveScene("Failed", path, *scene));
  const YAML::Node written = YAML::LoadFile(path)["Assets"];
  for (const char* texture : {"brick", "tile"}) {
    EXPECT_EQ(written["Textures"][texture].as<std::string>(), "./wood.png") << texture;
  }
  for (const char* mesh : {"rock", "stone"}) {
    EXPECT_EQ(written["Meshes"][mesh].as<std::string>(), "./pebble.obj") << mesh;
  }
  scene = manager_->LoadScene(path);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->GetAssetManager().GetUnavailableAssets().empty());
  EXPECT_EQ(scene->GetAssetManager().GetTexture("brick")->GetWidth(), 2u);
  ASSERT_NE(scene->GetAssetManager().GetMesh("rock"), nullptr);
  EXPECT_EQ(scene->GetAssetManager().GetMesh("rock")->GetPositions().size(), 9u);
}

// Bitwise equality of float arrays (so -0 and 0, and every last bit, count).
::testing::AssertionResult SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << a.size() << " values, not " << b.size();
  }
  if (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0) {
    return ::testing::AssertionFailure() << "values differ";
  }
  return ::testing::AssertionSuccess();
}

// A mesh that an object shows but no file holds (a filter's result, say) is kept in the scene
// file and reads back the same, number for number.
TEST_F(SceneFileAssetsTest, AMeshWithoutAFileIsKeptInTheSceneFile) {
  Scene* scene = manager_->NewScene("Kept");
  AssetManager& assets = scene->GetAssetManager();
  Mesh* made = assets.CreateMesh("Filtered Cube", MeshType::Triangles, true, false);
  ASSERT_NE(made, nullptr);
  const std::vector<float> positions = {0.1f, 1e-7f, 123456.789f, -0.0f, 3.14159274f,
                                        -2.5e-38f, 1.0f / 3.0f, 7.0f, -8.25f};
  const std::vector<float> normals = {0, 0, 1, 0.6f, 0.8f, 0, -1, 0, 0};
  const std::vector<float> colors = {1, 0.5f, 0.25f, 0.2f, 0.4f, 0.6f, 0.9f, 0.7f, 0.1f};
  const std::vector<float> uvs = {0, 0, 1, 0, 0.333333343f, 1};
  made->SetPositions(positions);
  made->SetNormals(normals);
  made->SetColors(colors);
  made->SetUVs(uvs);
  made->SetTriangles(std::vector<uint32_t>{0, 1, 2, 2, 1, 0});
  // One not-saved mesh that nothing shows, and a library mesh that an object shows.
  assets.CreateMesh("Unused", MeshType::Triangles, true, false)->SetPositions({1, 2, 3});
  SceneObject* shown = scene->CreateSceneObject("Shown");
  shown->AddComponent<Geometry>()->mesh_property_.Set(made);
  SceneObject* cube = scene->CreateSceneObject("Cube Object");
  cube->AddComponent<Geometry>()->mesh_property_.Set(assets.GetMesh("Cube"));
  // Shown twice: written once.
  SceneObject* again = scene->CreateSceneObject("Again");
  again->SetParent(*shown);
  again->AddComponent<Geometry>()->mesh_property_.Set(made);

  const std::string path = PathOf("kept.yaml");
  ASSERT_TRUE(manager_->SaveScene("Kept", path, *scene));
  const YAML::Node document = YAML::LoadFile(path);
  const YAML::Node data = document["Assets"]["Mesh Data"];
  ASSERT_TRUE(data.IsMap());
  EXPECT_EQ(data.size(), 1u);
  EXPECT_TRUE(data["Filtered Cube"].IsMap());
  // Every "Meshes" entry is still a path, as every reader expects.
  for (const auto& entry : document["Assets"]["Meshes"]) EXPECT_TRUE(entry.second.IsScalar());
  EXPECT_FALSE(document["Assets"]["Meshes"]["Filtered Cube"].IsDefined());

  log_.clear();
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(LinesAt(Priority::Error).empty());
  Mesh* read = GeometryOf(Child(*loaded, "Shown"))->GetMesh();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), "Filtered Cube");
  EXPECT_TRUE(read->IsNotSaved());
  EXPECT_TRUE(read->GetPath().empty());
  EXPECT_EQ(read->GetMeshType(), MeshType::Triangles);
  EXPECT_TRUE(SameBits(read->GetPositions(), positions));
  EXPECT_TRUE(SameBits(read->GetNormals(), normals));
  EXPECT_TRUE(SameBits(read->GetColors(), colors));
  EXPECT_TRUE(SameBits(read->GetUVs(), uvs));
  EXPECT_EQ(read->GetTriangles(), (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(GeometryOf(Child(*loaded, "Cube Object"))->GetMesh(),
            loaded->GetAssetManager().GetMesh("Cube"));

  // Saved again, the text is the same.
  const std::string first = ReadText(path);
  ASSERT_TRUE(manager_->SaveScene("Kept", path, *loaded));
  EXPECT_EQ(ReadText(path), first);

  // A scene without such a mesh has no such section.
  Scene* plain = manager_->NewScene("Plain");
  plain->CreateSceneObject("Cube Object")->AddComponent<Geometry>()->mesh_property_.Set(
      plain->GetAssetManager().GetMesh("Cube"));
  ASSERT_TRUE(manager_->SaveScene("Plain", PathOf("plain.yaml"), *plain));
  EXPECT_FALSE(YAML::LoadFile(PathOf("plain.yaml"))["Assets"]["Mesh Data"].IsDefined());
}

// Mesh data that is no whole mesh is named in the log and left out; the rest of the file reads.
TEST_F(SceneFileAssetsTest, MeshDataThatIsNoWholeMeshIsLeftOut) {
  // Base64 of little-endian words: "AAAAAA==" is one zero word; "AACAPwAAAAAAAAAA" is 1, 0, 0.
  const std::string triangle_positions = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
  struct Case {
    const char* name;
    std::string record;
    const char* fault;
  };
  const Case cases[] = {
      {"index beyond", "{Type: 0, Vertices: 3, Positions: !!binary \"" + triangle_positions +
                           "\", Triangles: !!binary \"AAAAAAEAAAADAAAA\"}",
       "names vertex 3 of 3"},
      {"count", "{Type: 0, Vertices: 4, Positions: !!binary \"" + triangle_positions + "\"}",
       "\"Positions\" holds 9 numbers"},
      {"normals", "{Type: 0, Vertices: 3, Positions: !!binary \"" + triangle_positions +
                      "\", Normals: !!binary \"AAAAAA==\"}",
       "\"Normals\" holds 1 numbers"},
      {"not base64", "{Type: 0, Vertices: 0, Positions: \"@@@@\"}", "is not base64 data"},
      {"type", "{Type: 7, Vertices: 0}", "\"Type\" 7 is no mesh type"},
      {"not finite", "{Type: 0, Vertices: 1, Positions: !!binary \"AADAfwAAAAAAAAAA\"}",
       "not finite"},
      {"no map", "[1, 2]", "not a map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteText(
        "broken.yaml", "Name: Broken\nAnimation Length: 5\nAnimation FPS: 24\n"
                       "Assets: {Mesh Data: {Bad: " + c.record + "}}\n"
                       "Hierarchy: {Thing: {Components: {Geometry: {Mesh: {Value: Bad}}}}}\n");
    log_.clear();
    Scene* scene = manager_->LoadScene(path);
    ASSERT_NE(scene, nullptr);
    bool named = false;
    for (const std::string& line : LinesAt(Priority::Error)) {
      if (line.rfind("Mesh data of \"Bad\" is unusable: ", 0) == 0 &&
          line.find(c.fault) != std::string::npos) {
        named = true;
      }
    }
    EXPECT_TRUE(named);
    for (Mesh* mesh : scene->GetAssetManager().GetMeshes()) EXPECT_NE(mesh->GetName(), "Bad");
    // The reference keeps its name all the same.
    ASSERT_TRUE(manager_->SaveScene("Broken", PathOf("broken_saved.yaml"), *scene));
    EXPECT_EQ(YAML::LoadFile(PathOf("broken_saved.yaml"))["Hierarchy"]["Thing"]["Components"]
                  ["Geometry"]["Mesh"]["Value"].as<std::string>(),
              "Bad");
  }
}

// A material whose program lost its stage files, or names a program the scene lacks, keeps the
// file's program name and uniform records through open and save, until it is given a program.
TEST_F(SceneFileAssetsTest, MaterialsKeepWhatTheirMissingProgramsCouldNotTake) {
  const std::string path = WriteText(
      "programs.yaml",
      "Name: Programs\nAnimation Length: 5\nAnimation FPS: 24\n"
      "Assets:\n"
      "    Materials:\n"
      "        Faded:\n"
      "            Shader: Gone Shader\n"
      "            Uniforms:\n"
      "                Tint:\n"
      "                    Value: [0.25, 0.5, 1, 1]\n"
      "                Strength:\n"
      "                    Value: 0.123456789\n"
      "        Lost:\n"
      "            Shader: No Such Shader\n"
      "            Uniforms:\n"
      "                Level:\n"
      "                    Value: 3\n"
      "    ShaderPrograms:\n"
      "        Gone Shader:\n"
      "            Vertex Shader: gone/tint.vert\n"
      "            Fragment Shader: gone/tint.frag\n");
  Scene* scene = manager_->LoadScene(path);
  ASSERT_NE(scene, nullptr);
  const std::string saved = PathOf("programs_saved.yaml");
  ASSERT_TRUE(manager_->SaveScene("Programs", saved, *scene));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const YAML::Node assets = YAML::LoadFile(saved)["Assets"];
    const YAML::Node faded = assets["Materials"]["Faded"];
    EXPECT_EQ(faded["Shader"].as<std::string>(), "Gone Shader");
    EXPECT_EQ(faded["Uniforms"]["Tint"]["Value"].as<glm::vec4>(), glm::vec4(0.25f, 0.5f, 1, 1));
    EXPECT_EQ(faded["Uniforms"]["Strength"]["Value"].Scalar(), "0.123456789");
    const YAML::Node lost = assets["Materials"]["Lost"];
    EXPECT_EQ(lost["Shader"].as<std::string>(), "No Such Shader");
    EXPECT_EQ(lost["Uniforms"]["Level"]["Value"].as<int>(), 3);
    const YAML::Node program = assets["ShaderPrograms"]["Gone Shader"];
    EXPECT_EQ(program["Vertex Shader"].as<std::string>(), "gone/tint.vert");
    EXPECT_EQ(program["Fragment Shader"].as<std::string>(), "gone/tint.frag");
    if (pass == 0) {
      scene = manager_->LoadScene(saved);
      ASSERT_NE(scene, nullptr);
      ASSERT_TRUE(manager_->SaveScene("Programs", saved, *scene));
    }
  }

  // Once its program has the input again, the material's own value is written, once.
  AssetManager& assets = scene->GetAssetManager();
  std::ofstream(PathOf("tint.vert"))
      << "#version 400\nin vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }\n";
  std::ofstream(PathOf("tint.frag")) << "#version 400\nuniform vec3 Tint;\nout vec4 frag_color;\n"
                                        "void main() { frag_color = vec4(Tint, 1.0); }\n";
  ShaderProgram* gone = assets.GetShaderProgram("Gone Shader");
  gone->SetShader(PathOf("tint.vert"), ShaderType::Vertex);
  gone->SetShader(PathOf("tint.frag"), ShaderType::Fragment);
  ASSERT_TRUE(manager_->SaveScene("Programs", saved, *scene));
  {
    const std::string text = ReadText(saved);
    std::size_t tints = 0;
    for (std::size_t at = text.find("Tint:"); at != std::string::npos;
         at = text.find("Tint:", at + 1)) {
      ++tints;
    }
    EXPECT_EQ(tints, 1u) << text;
    const YAML::Node uniforms = YAML::LoadFile(saved)["Assets"]["Materials"]["Faded"]["Uniforms"];
    EXPECT_EQ(uniforms["Strength"]["Value"].Scalar(), "0.123456789");
  }

  // Given a program of its own, the material is written as it now is.
  assets.GetMaterial("Faded")->GetShaderProperty()->Set(
      assets.GetShaderProgram("Blinn-Phong Shader"));
  ASSERT_TRUE(manager_->SaveScene("Programs", saved, *scene));
  const YAML::Node faded = YAML::LoadFile(saved)["Assets"]["Materials"]["Faded"];
  EXPECT_EQ(faded["Shader"].as<std::string>(), "Blinn-Phong Shader");
  EXPECT_FALSE(faded["Uniforms"]["Tint"].IsDefined());
  EXPECT_TRUE(faded["Uniforms"]["Shininess"].IsDefined());
}

}  // namespace
