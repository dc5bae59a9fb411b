/*
 * Tests AssetManager inside a GL context. It covers the built-in library's contents, flags and
 * material settings; imported library meshes shared between managers; refused and changed names;
 * lookups that fall back and log; the order of reload and unload notices; failed and hostile
 * imports that keep the existing asset; a folder with no asset files; and meshes read ahead of the
 * library. The fixture enters the program directory and records Error-priority log lines and the
 * manager's notices. It creates the manager only on first use, so a test can change the working
 * directory first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl_test.h"
#include "logger.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/int_property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/mesh_arrays.h"
#include "resource/mesh_import_process.h"
#include "resource/shader_program.h"
#include "resource/texture.h"

namespace {

// Names in the order the manager lists them. The expected lists below are in byte order, where '_'
// follows the capital letters.
template <typename T>
std::vector<std::string> Names(const std::vector<T*>& assets) {
  std::vector<std::string> names;
  for (T* asset : assets) names.push_back(asset->GetName());
  return names;
}

// A current context, the working directory where the built-in assets are
// (beside the test program, as beside the editor), and a record of the log.
class AssetManagerTest : public GLTest {
 public:
  // Receivers for the manager's notices.
  void OnCreated(Asset& asset) { events_.push_back("created " + asset.GetName()); }
  // Records the uid as text so that whole event lists can be compared.
  void OnDeleted(uint64_t uid) { events_.push_back("deleted " + std::to_string(uid)); }

 protected:
  // The context comes first, then the working directory where the built-in assets are found. The
  // log listener keeps only errors.
  void SetUp() override {
    GLTest::SetUp();
    directory_.Enter();
    Debug::Log.AttachListener("AssetManagerTest", [this](std::string message, Priority priority) {
      if (priority == Priority::Error) errors_.push_back(message);
    });
  }
  // The manager is destroyed while the listener and the context still exist, so errors raised
  // during its destruction are still recorded.
  void TearDown() override {
    manager_.reset();
    Debug::Log.DetachListener("AssetManagerTest");
    directory_.Restore();
    GLTest::TearDown();
  }

  // Created lazily with the fixture's shader factory.
  AssetManager& Manager() {
    if (!manager_) manager_ = std::make_unique<AssetManager>(factory_);
    return *manager_;
  }

  // Matches a whole logged line, not a part of one.
  bool Logged(const std::string& line) const {
    return std::find(errors_.begin(), errors_.end(), line) != errors_.end();
  }

  GLSLShaderFactory factory_;
  std::unique_ptr<AssetManager> manager_;
  std::vector<std::string> errors_;
  std::vector<std::string> events_;
  ProgramDirectory directory_;
};

TEST_F(AssetManagerTest, NewManagerHoldsTheBuiltInLibrary) {
  AssetManager& m = Manager();
  EXPECT_EQ(Names(m.GetMeshes()), (std::vector<std::string>{"Arrow", "Banana", "Buddha", "Cube",
                                                            "Dragon", "Pyramid", "Spikey", "Teapot"}));
  EXPECT_EQ(Names(m.GetTextures()), std::vector<std::string>{"Checkers Texture"});
  EXPECT_EQ(Names(m.GetMaterials()),
            (std::vector<std::string>{"Blinn-Phong Material", "Blue", "Gray", "Green",
                                      "Normals Material", "Red", "Textured Material",
                                      "Unlit Material", "Wireframe Material", "Yellow",
                                      "_mouse Color Picking Material", "_mouse Highlight Material"}));
  EXPECT_EQ(Names(m.GetShaderPrograms()),
            (std::vector<std::string>{"Blinn-Phong Shader", "Normals Shader", "Textured Shader",
                                      "Unlit Shader", "Wireframe Shader",
                                      "_mouse Color Picking Shader"}));
  // The streamed message is evaluated only on failure, when errors_ is not empty, so front() has
  // an element.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// Checks each asset's not-saved and hidden flags. Cube and Arrow are not saved yet shown; Unlit
// Shader, Red and the picking material are both.
TEST_F(AssetManagerTest, FlagsFollowTheLibraryTable) {
  AssetManager& m = Manager();
  struct Case {
    Asset* asset;
    bool not_saved;
    bool hidden;
  };
  const Case cases[] = {
      {m.GetMesh("Cube"), true, false},          {m.GetMesh("Arrow"), true, false},
      {m.GetMesh("Teapot"), false, false},       {m.GetTexture("Checkers Texture"), false, false},
      {m.GetShaderProgram("Blinn-Phong Shader"), false, false},
      {m.GetMaterial("Textured Material"), false, false},
      {m.GetShaderProgram("Unlit Shader"), true, true},
      {m.GetMaterial("Red"), true, true},
      {m.GetMaterial("_mouse Color Picking Material"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset->GetName());
    EXPECT_EQ(c.asset->IsNotSaved(), c.not_saved);
    EXPECT_EQ(c.asset->IsHidden(), c.hidden);
  }
}

TEST_F(AssetManagerTest, BuiltInMaterialsCarryTheirSettings) {
  AssetManager& m = Manager();
  // Both helpers return -1 values when the input is missing or of another type, so the expectation
  // fails instead of dereferencing null.
  auto color = [&](const char* material, const char* input) {
    auto* p = dynamic_cast<ColorProperty*>(m.GetMaterial(material)->GetInputs()->GetProperty(input));
    return p != nullptr ? p->Get() : glm::vec4(-1);
  };
  auto real = [&](const char* material, const char* input) {
    auto* p = dynamic_cast<DoubleProperty*>(m.GetMaterial(material)->GetInputs()->GetProperty(input));
    return p != nullptr ? p->Get() : -1.0;
  };
  EXPECT_EQ(real("Blinn-Phong Material", "Shininess"), 20.0);
  EXPECT_EQ(color("Blinn-Phong Material", "AmbientColor"), glm::vec4(0.1f, 0, 0, 1));
  EXPECT_EQ(color("Blinn-Phong Material", "DiffuseColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(color("Unlit Material", "Color"), glm::vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(color("Green", "Color"), glm::vec4(0.13f, 0.7f, 0.3f, 1));
  EXPECT_EQ(color("_mouse Highlight Material", "Color"), glm::vec4(1, 1, 0, 1));
  // Compared as floats, since the value is held as a double.
  EXPECT_FLOAT_EQ(static_cast<float>(real("Normals Material", "NormalLength")), 0.1f);
  EXPECT_EQ(color("Normals Material", "NormalColor"), glm::vec4(0, 1, 0, 1));
  auto* id = dynamic_cast<IntProperty*>(
      m.GetMaterial("_mouse Color Picking Material")->GetInputs()->GetProperty("object_id"));
  ASSERT_NE(id, nullptr);
  // The picking material's object id starts at 0.
  EXPECT_EQ(id->Get(), 0);
  auto* map = dynamic_cast<ResourceProperty<Texture>*>(
      m.GetMaterial("Textured Material")->GetInputs()->GetProperty("DiffuseMap"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Get(), m.GetTexture("Checkers Texture"));
  // The light arrays of the Blinn-Phong program are built-in, hence hidden.
  Property* lights = m.GetMaterial("Blinn-Phong Material")->GetInputs()->GetProperty("dir_light_diffuse");
  ASSERT_NE(lights, nullptr);
  EXPECT_TRUE(lights->IsHidden());
}

// The imported library meshes are read once per run: every manager's hold the same arrays, each
// mesh its own uid, and a write to one manager's mesh leaves the others' as read.
TEST_F(AssetManagerTest, ImportedLibraryMeshesShareTheArraysReadOnce) {
  // A second manager on the same factory, for comparing shared data.
  AssetManager other(factory_);
  for (const char* name : {"Teapot", "Dragon", "Buddha", "Spikey"}) {
    SCOPED_TRACE(name);
    Mesh* mine = Manager().GetMesh(name);
    Mesh* theirs = other.GetMesh(name);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // Each manager gives its mesh a uid of its own, while the data object behind them is the same
    // one.
    EXPECT_NE(mine->GetUID(), theirs->GetUID());
    EXPECT_EQ(mine->GetPath(), theirs->GetPath());
    EXPECT_EQ(&mine->GetData(), &theirs->GetData());
  }
  Mesh* teapot = Manager().GetMesh("Teapot");
  const std::vector<float> read = teapot->GetPositions();
  ASSERT_FALSE(read.empty());
  // Writes zeros to one manager's teapot. The other manager, and a third made after the write,
  // still read the original positions.
  teapot->SetPositions(std::vector<float>(read.size(), 0.0f));
  EXPECT_EQ(other.GetMesh("Teapot")->GetPositions(), read);
  AssetManager third(factory_);
  EXPECT_EQ(third.GetMesh("Teapot")->GetPositions(), read);
  EXPECT_EQ(&third.GetMesh("Teapot")->GetData(), &other.GetMesh("Teapot")->GetData());
}

TEST_F(AssetManagerTest, ArrowIsShaftPlusHead) {
  Mesh* arrow = Manager().GetMesh("Arrow");
  // 40 vertices of three floats each, and 54 triangle entries.
  EXPECT_EQ(arrow->GetPositions().size(), 40u * 3);
  EXPECT_EQ(arrow->GetTriangles().size(), 54u);
  float lowest = 1e9f, highest = -1e9f;
  // Starting at 1 with a step of 3 visits only the y coordinates.
  for (size_t i = 1; i < arrow->GetPositions().size(); i += 3) {
    lowest = std::min(lowest, arrow->GetPositions()[i]);
    highest = std::max(highest, arrow->GetPositions()[i]);
  }
  EXPECT_NEAR(highest, 0.28f, 1e-6f);   // top of the shaft
  EXPECT_NEAR(lowest, -0.035f, 1e-6f);  // the head's apex points down
}

// Names already held by built-ins are refused with nullptr and send no created notice.
TEST_F(AssetManagerTest, CreationRefusesTakenNames) {
  AssetManager& m = Manager();
  m.asset_created_.Add(this, &AssetManagerTest::OnCreated);
  EXPECT_EQ(m.CreateMesh("Cube", MeshType::Triangles, false, false), nullptr);
  EXPECT_EQ(m.CreateMaterial("Red", false), nullptr);
  EXPECT_EQ(m.CreateShaderProgram("Unlit Shader", false), nullptr);
  EXPECT_TRUE(events_.empty());
  // With both flags true, the new mesh is not saved and hidden.
  Mesh* lines = m.CreateMesh("Lines", MeshType::Lines, true, true);
  ASSERT_NE(lines, nullptr);
  EXPECT_TRUE(lines->IsNotSaved() && lines->IsHidden());
  Material* fresh = m.CreateMaterial("Fresh", false);
  // A new material draws with the default shader program.
  EXPECT_EQ(fresh->GetShaderProgram(), m.GetDefaultShaderProgram());
  EXPECT_EQ(events_, (std::vector<std::string>{"created Lines", "created Fresh"}));
  // Detached before the test ends, as in every test that attaches.
  m.asset_created_.Remove(this, &AssetManagerTest::OnCreated);
}

TEST_F(AssetManagerTest, LookUpsFallBackAndLog) {
  AssetManager& m = Manager();
  errors_.clear();
  // The "Default ..." names give the defaults without logging an error.
  EXPECT_EQ(m.GetMaterial("Default Material"), m.GetDefaultMaterial());
  EXPECT_EQ(m.GetTexture("Default Texture"), m.GetDefaultTexture());
  EXPECT_EQ(m.GetShaderProgram("Default Shader"), m.GetDefaultShaderProgram());
  EXPECT_TRUE(errors_.empty());

  // Unknown names fall back to the defaults for materials, textures and programs, but give nullptr
  // for meshes. Each failed lookup logs one line, in call order.
  EXPECT_EQ(m.GetMaterial("Nope"), m.GetDefaultMaterial());
  EXPECT_EQ(m.GetTexture("Nope"), m.GetDefaultTexture());
  EXPECT_EQ(m.GetShaderProgram("Nope"), m.GetDefaultShaderProgram());
  EXPECT_EQ(m.GetMesh("Nope"), nullptr);
  EXPECT_EQ(errors_, (std::vector<std::string>{"Material not imported \"Nope\"",
                                               "Texture not imported \"Nope\"",
                                               "ShaderProgram not imported \"Nope\"",
                                               "Mesh not imported \"Nope\""}));
  // Failed lookups add no entries: the list still holds the eight meshes.
  for (Mesh* mesh : m.GetMeshes()) EXPECT_NE(mesh, nullptr);
  EXPECT_EQ(m.GetMeshes().size(), 8u);
}

TEST_F(AssetManagerTest, DefaultTextureIsMagentaAndBlack) {
  const Texture* t = Manager().GetDefaultTexture();
  ASSERT_EQ(t->GetWidth(), 2u);
  ASSERT_EQ(t->GetHeight(), 2u);
  // Four RGBA pixels: magenta first and last, black between.
  const std::vector<unsigned char> want = {255, 0, 255, 255, 0, 0, 0, 255,
                                           0, 0, 0, 255, 255, 0, 255, 255};
  EXPECT_EQ(std::vector<unsigned char>(t->GetPixels(), t->GetPixels() + 16), want);
}

TEST_F(AssetManagerTest, ReloadAnnouncesDeletionBeforeCreation) {
  AssetManager& m = Manager();
  m.asset_created_.Add(this, &AssetManagerTest::OnCreated);
  m.asset_deleted_.Add(this, &AssetManagerTest::OnDeleted);
  const uint64_t old_uid = m.GetTexture("Checkers Texture")->GetUID();
  // Loading under an existing name replaces the asset: a deleted notice with the old uid, then a
  // created notice, and a new uid.
  m.LoadTexture("Checkers Texture", "assets/checkers.png");
  EXPECT_EQ(events_, (std::vector<std::string>{"deleted " + std::to_string(old_uid),
                                               "created Checkers Texture"}));
  EXPECT_NE(m.GetTexture("Checkers Texture")->GetUID(), old_uid);
  m.asset_created_.Remove(this, &AssetManagerTest::OnCreated);
  m.asset_deleted_.Remove(this, &AssetManagerTest::OnDeleted);
}

// A failed import must not destroy the asset it would have replaced.
TEST_F(AssetManagerTest, FailedReloadKeepsTheExistingAsset) {
  AssetManager& m = Manager();
  m.asset_deleted_.Add(this, &AssetManagerTest::OnDeleted);
  Mesh* teapot = m.GetMesh("Teapot");
  Texture* checkers = m.GetTexture("Checkers Texture");
  errors_.clear();
  // Both files are missing, so both imports fail.
  m.LoadMesh("Teapot", "assets/missing-teapot.obj");
  m.LoadTexture("Checkers Texture", "assets/missing.png");
  EXPECT_EQ(m.GetMesh("Teapot"), teapot);
  EXPECT_EQ(m.GetTexture("Checkers Texture"), checkers);
  EXPECT_TRUE(events_.empty());
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0],
            "Failed to import mesh \"assets/missing-teapot.obj\": No such file or directory");
  // The image message is checked only as a prefix; rfind with position 0 matches only at the
  // start.
  EXPECT_EQ(errors_[1].rfind("Failed to import image \"assets/missing.png\"", 0), 0u) << errors_[1];
  m.asset_deleted_.Remove(this, &AssetManagerTest::OnDeleted);
}

// Stands in for a mesh renderer: a property that refers to a material.
struct MaterialHolder {
  // Starts empty; the test sets it to the Red material.
  ResourceProperty<Material> material{"Material"};
};

TEST_F(AssetManagerTest, UnloadNotifiesManagerThenAssetThenDestroys) {
  AssetManager& m = Manager();
  MaterialHolder holder;
  Material* red = m.GetMaterial("Red");
  holder.material.Set(red);
  const uint64_t uid = red->GetUID();
  m.asset_deleted_.Add(this, &AssetManagerTest::OnDeleted);
  // The deleted notice goes out, and the property that held Red is cleared to nullptr.
  m.UnloadMaterial("Red");
  EXPECT_EQ(events_, std::vector<std::string>{"deleted " + std::to_string(uid)});
  EXPECT_EQ(holder.material.Get(), nullptr);
  errors_.clear();
  // The lookup of the unloaded name falls back to the default and logs, which is why errors_ was
  // cleared just before.
  EXPECT_EQ(m.GetMaterial("Red"), m.GetDefaultMaterial());
  m.UnloadMaterial("Red");  // gone already: nothing happens
  EXPECT_EQ(events_.size(), 1u);
  m.asset_deleted_.Remove(this, &AssetManagerTest::OnDeleted);
}

// Unloading a program that materials draw with leaves them without one; the
// manager's destruction then touches nothing that is gone.
TEST_F(AssetManagerTest, UnloadingAProgramInUseIsSafe) {
  AssetManager& m = Manager();
  m.UnloadShaderProgram("Unlit Shader");
  // The material loses its program, and its inputs list becomes empty.
  EXPECT_EQ(m.GetMaterial("Unlit Material")->GetShaderProgram(), nullptr);
  EXPECT_TRUE(m.GetMaterial("Unlit Material")->GetInputs()->GetProperties().empty());
  m.UnloadTexture("Checkers Texture");
  // Destroying the manager after these unloads is part of the test.
  manager_.reset();
}

TEST_F(AssetManagerTest, RenamedAssetsAreFiledUnderTheirNewName) {
  AssetManager& m = Manager();
  Mesh* teapot = m.GetMesh("Teapot");
  teapot->SetName("Kettle");
  // The test raises the name-change signal itself; the manager refiles the mesh under the new name
  // in response.
  teapot->name_changed_.Invoke("Kettle");
  EXPECT_EQ(m.GetMesh("Kettle"), teapot);
  errors_.clear();
  // The old name now fails and logs; the log was cleared just before.
  EXPECT_EQ(m.GetMesh("Teapot"), nullptr);
  // A name its kind already has is refused: the asset stays where it was.
  Mesh* cube = m.GetMesh("Cube");
  // Cube's name change collides with Kettle, so the manager keeps both meshes filed where they
  // were.
  cube->SetName("Kettle");
  cube->name_changed_.Invoke("Kettle");
  EXPECT_EQ(m.GetMesh("Kettle"), teapot);
  EXPECT_EQ(m.GetMesh("Cube"), cube);
  m.UnloadMesh("Kettle");
  // Unloading Kettle leaves seven of the eight built-in meshes.
  EXPECT_EQ(Names(m.GetMeshes()).size(), 7u);
}

// The files found by fuzzing, loaded as the editor's import commands load them: each is logged
// as a failed import naming the file, and the asset already filed under the name stays.
TEST_F(AssetManagerTest, HostileFilesAreLoggedAndKeepTheExistingAsset) {
  // The import limits are saved here and restored at the end of the test.
  const MeshImportProcess::Limits previous = MeshImportProcess::GetLimits();
  MeshImportProcess::Limits shortened = previous;
  shortened.wall_seconds = 10;  // more than the processor time: a crash must not time out
  shortened.cpu_seconds = 3;
  MeshImportProcess::SetLimits(shortened);
  AssetManager& m = Manager();
  m.asset_deleted_.Add(this, &AssetManagerTest::OnDeleted);
  Mesh* teapot = m.GetMesh("Teapot");
  Texture* checkers = m.GetTexture("Checkers Texture");
  // A macro holding the folder of the hostile files.
  const std::string dir = VORLA_HOSTILE_DATA_DIR;
  for (const char* file : {"ply-triangulate-abort.ply", "ply-postprocess-sigbus.ply",
                           "ply-triangulate-abort-whole.ply", "ply-postprocess-sigbus-whole.ply",
                           "ply-header-endless-loop.ply", "ply-16-byte-endless-loop.ply"}) {
    SCOPED_TRACE(file);
    errors_.clear();
    m.LoadMesh("Teapot", dir + "/" + file);
    // Exactly one error per file: a prefix naming the file, followed by a nonempty reason.
    ASSERT_EQ(errors_.size(), 1u);
    const std::string head = "Failed to import mesh \"" + dir + "/" + file + "\": ";
    EXPECT_EQ(errors_[0].rfind(head, 0), 0u) << errors_[0];
    EXPECT_GT(errors_[0].size(), head.size());
    EXPECT_EQ(m.GetMesh("Teapot"), teapot);
  }
  for (const char* file : {"tga-17-bytes-2GB.tga", "tga-segfault-in-decoder.tga",
                           "tga-colour-map-200-bit.tga", "hdr-truncated-pixels.hdr",
                           "jpeg-fill-byte-65535x5461.jpg", "bmp-negative-width.bmp"}) {
    SCOPED_TRACE(file);
    errors_.clear();
    m.LoadTexture("Checkers Texture", dir + "/" + file);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].rfind("Failed to import image \"" + dir + "/" + file + "\": ", 0), 0u)
        << errors_[0];
    EXPECT_EQ(m.GetTexture("Checkers Texture"), checkers);
  }
  // None of the twelve failed loads sent a deleted notice.
  EXPECT_TRUE(events_.empty());
  m.asset_deleted_.Remove(this, &AssetManagerTest::OnDeleted);
  MeshImportProcess::SetLimits(previous);
}

// A folder without the asset files still gives a complete manager; every
// missing file is logged and the materials that needed it fall back.
TEST_F(AssetManagerTest, MissingAssetFilesAreLoggedNotFatal) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  // The empty folder becomes the working directory before Manager() creates the manager.
  QDir::setCurrent(empty.path());
  AssetManager& m = Manager();
  // Only the meshes not read from files remain.
  EXPECT_EQ(Names(m.GetMeshes()), (std::vector<std::string>{"Arrow", "Banana", "Cube", "Pyramid"}));
  EXPECT_TRUE(m.GetTextures().empty());
  EXPECT_EQ(m.GetMaterials().size(), 12u);
  for (const char* line :
       {"Failed to import mesh \"assets/teapot.obj\": No such file or directory",
       "Failed to import mesh \"assets/dragon.ply\": No such file or directory",
       "Failed to import mesh \"assets/buddha.ply\": No such file or directory",
       "Failed to import mesh \"assets/spikey.obj\": No such file or directory",
       "Texture not imported \"Checkers Texture\""}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
  auto* map = dynamic_cast<ResourceProperty<Texture>*>(
      m.GetMaterial("Textured Material")->GetInputs()->GetProperty("DiffuseMap"));
  // The diffuse map is either absent or falls back to the default texture.
  EXPECT_TRUE(map == nullptr || map->Get() == m.GetDefaultTexture());
  // The Blinn-Phong program is compiled from text and still works.
  EXPECT_FALSE(m.GetShaderProgram("Blinn-Phong Shader")->GetShaderInputs().empty());
}

}  // namespace

// The library's mesh files read ahead serve the library only while each is the file read: one
// rewritten, one that appeared and one that went after the reading are taken as they are when
// the library is built.
TEST_F(AssetManagerTest, LibraryTakesMeshesReadAheadOnlyWhileTheirFilesAreUnchanged) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path root = folder.path().toStdString();
  // Copies the assets beside the test program into the temporary folder, so files can be changed
  // there.
  std::filesystem::copy(QCoreApplication::applicationDirPath().toStdString() + "/assets",
                        root / "assets", std::filesystem::copy_options::recursive);
  const auto write = [&root](const char* file, const std::string& text) {
    std::ofstream out(root / file, std::ios::binary | std::ios::trunc);
    out << text;
  };
  // An OBJ text of one triangle: three vertices, nine floats.
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  // Buddha is moved away before the read-ahead, so the read finds no file; the file returns
  // afterwards.
  std::filesystem::rename(root / "assets/buddha.ply", root / "assets/buddha.kept");

  // Reads the library meshes ahead from the copy, then waits for that reading to finish.
  AssetManager::ReadLibraryAhead(root.string());
  AssetManager::FinishLibraryReadAhead();
  write("assets/spikey.obj", triangle);                                          // rewritten
  std::filesystem::rename(root / "assets/buddha.kept", root / "assets/buddha.ply");  // appeared
  std::filesystem::remove(root / "assets/dragon.ply");                            // went

  // The manager is created inside the changed folder.
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  AssetManager& m = Manager();
  ASSERT_NE(m.GetMesh("Spikey"), nullptr);
  // Nine floats show that the rewritten file was read, not the copy read ahead.
  EXPECT_EQ(m.GetMesh("Spikey")->GetPositions().size(), 9u);
  EXPECT_EQ(m.GetMesh("Spikey")->GetPath(), "assets/spikey.obj");
  ASSERT_NE(m.GetMesh("Buddha"), nullptr);
  // Buddha, which appeared after the read-ahead, matches a direct import of the file.
  EXPECT_EQ(m.GetMesh("Buddha")->GetPositions(),
            MeshArraysImport::Import("assets/buddha.ply").positions);
  ASSERT_NE(m.GetMesh("Teapot"), nullptr);
  const MeshArrays teapot = MeshArraysImport::Import("assets/teapot.obj");
  EXPECT_EQ(m.GetMesh("Teapot")->GetPositions(), teapot.positions);
  EXPECT_EQ(m.GetMesh("Teapot")->GetTriangles(), teapot.triangles);
  EXPECT_EQ(m.GetMesh("Teapot")->GetPath(), "assets/teapot.obj");
  // The removed dragon gives no mesh, and its failed import is logged.
  EXPECT_EQ(m.GetMesh("Dragon"), nullptr);
  EXPECT_TRUE(Logged("Failed to import mesh \"assets/dragon.ply\": No such file or directory"));
  // No other error mentions any of these meshes.
  for (const std::string& error : errors_) {
    for (const char* name : {"Teapot", "Buddha", "Spikey", "teapot", "buddha", "spikey"})
      EXPECT_EQ(error.find(name), std::string::npos) << error;
  }
}
