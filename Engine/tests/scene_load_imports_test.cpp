// The user files of one scene load are imported side by side, and the load logs their results in
// the order of the file's entries, as one import after another would.
#include "scene_manager_fixture.h"

#include "resource/asset_manager.h"
#include "resource/import_helper.h"
#include "resource/mesh.h"
#include "resource/mesh_import_process.h"

namespace {

class SceneLoadImportsTest : public SceneManagerFixture {
 protected:
  void SetUp() override {
    SceneManagerFixture::SetUp();
    previous_ = MeshImportProcess::GetLimits();
    MeshImportProcess::Limits limits = previous_;
    limits.wall_seconds = 1;
    limits.cpu_seconds = 30;  // the wall clock ends the loops
    MeshImportProcess::SetLimits(limits);
  }
  void TearDown() override {
    MeshImportProcess::SetLimits(previous_);
    SceneManagerFixture::TearDown();
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const LogLine& line : log_)
      if (line.second == Priority::Error) errors.push_back(line.first);
    return errors;
  }

  MeshImportProcess::Limits previous_;
};

class RunCounter {
 public:
  void OnProgress(const ImportHelper::Progress& progress) {
    if (progress.done) ++runs_;
  }
  int runs_ = 0;
};

// Three looping meshes and a good one: the load ends after about one helper limit, with the
// three errors in entry order and the good mesh imported; all four ran at once in one run.
TEST_F(SceneLoadImportsTest, MeshesOfOneLoadImportSideBySide) {
  ASSERT_GE(ImportHelper::Parallelism(), 4u) << "needs four helpers at once";
  const std::string loop = "ply\nformat ascii";
  const std::string a = WriteText("a.ply", loop);
  const std::string b = WriteText("b.ply", loop);
  const std::string c = WriteText("c.ply", loop);
  const std::string good = WriteText("good.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string scene = WriteText(
      "scene.yaml", "Name: Loops\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                    "    C: " + c + "\n    A: " + a + "\n    Good: " + good + "\n    B: " + b +
                        "\nHierarchy: {}\n");
  RunCounter counter;
  ScopedConnection connection =
      ImportHelper::ProgressCallbacks().Connect(&counter, &RunCounter::OnProgress);
  Scene* loaded = manager_->LoadScene(scene);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(counter.runs_, 1);
  EXPECT_EQ(ImportHelper::PeakAliveOfLastRun(), 4u);
  // In the order of the file's entries.
  const std::string late = "\": the import took longer than 1 second";
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Failed to import mesh \"" + c + late,
                                                "Failed to import mesh \"" + a + late,
                                                "Failed to import mesh \"" + b + late}));
  Mesh* mesh = loaded->GetAssetManager().GetMesh("Good");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetPath(), good);
  EXPECT_EQ(mesh->GetTriangles().size(), 3u);
}

// A load that names no user file starts no helper; a path named twice is imported once by the
// prefetch, and the second entry imports it again itself.
TEST_F(SceneLoadImportsTest, OnlyUserFilesAreImportedAhead) {
  const std::string good = WriteText("good.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  RunCounter counter;
  ScopedConnection connection =
      ImportHelper::ProgressCallbacks().Connect(&counter, &RunCounter::OnProgress);
  const std::string library = WriteText(
      "library.yaml", "Name: L\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                      "    Teapot: assets/teapot.obj\n    Missing: " + PathOf("missing.obj") +
                          "\nHierarchy: {}\n");
  ASSERT_NE(manager_->LoadScene(library), nullptr);
  EXPECT_EQ(counter.runs_, 0);
  EXPECT_EQ(Errors().size(), 1u);

  const std::string twice = WriteText(
      "twice.yaml", "Name: T\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                    "    One: " + good + "\n    Two: " + good + "\nHierarchy: {}\n");
  Scene* loaded = manager_->LoadScene(twice);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(counter.runs_, 2);  // the prefetch, then the second entry's own import
  EXPECT_NE(loaded->GetAssetManager().GetMesh("One"), nullptr);
  EXPECT_NE(loaded->GetAssetManager().GetMesh("Two"), nullptr);
}

}  // namespace
