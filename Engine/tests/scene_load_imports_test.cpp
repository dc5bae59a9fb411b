// The user files of one scene load are imported side by side, and the load logs their results in
// the order of the file's entries, as one import after another would.
#include "scene_manager_fixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "resource/asset_manager.h"
#include "resource/import_helper.h"
#include "resource/importers.h"
#include "resource/mesh.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"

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
  if (ImportHelper::Parallelism() < 4) GTEST_SKIP() << "needs four helpers at once";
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

// The processor time of this process's reaped children so far, in seconds.
double ChildrenSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every image of a load has the whole processor-time limit of its own, however many share a
// helper: under a limit of one second, a scene of pictures that each decode well within it, but
// whose batches take half as long again, imports every one.
TEST_F(SceneLoadImportsTest, EveryImageHasTheWholeProcessorTimeLimitOfItsOwn) {
  MeshImportProcess::Limits limits = previous_;
  limits.wall_seconds = 30;
  limits.cpu_seconds = 1;
  MeshImportProcess::SetLimits(limits);
  // Noise in 16 bits a channel: costly to decode for the memory its picture takes.
  constexpr int kSide = 1600;
  QImage noise(kSide, kSide, QImage::Format_RGBA64);
  std::mt19937_64 random(32);
  for (int y = 0; y < kSide; ++y) {
    auto* line = reinterpret_cast<std::uint64_t*>(noise.scanLine(y));
    for (int x = 0; x < kSide; ++x) line[x] = random();
  }
  const std::string first = PathOf("noise0.png");
  QImageWriter writer(QString::fromStdString(first), "png");
  writer.setCompression(1);
  ASSERT_TRUE(writer.write(noise)) << writer.errorString().toStdString();

  // What one picture costs alone, helper and all.
  const double before = ChildrenSeconds();
  ASSERT_NE(Importers::ImportTexture("Alone", first), nullptr);
  const double alone = ChildrenSeconds() - before;
  ASSERT_LT(alone, 0.7) << "this machine decodes too slowly for the test";
  // Enough pictures in each of the load's batches for about 1.6 seconds.
  const std::size_t per_batch = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::ceil(1.6 / std::max(alone, 0.05))), 3, 32);
  const std::size_t count = per_batch * ImportHelper::Parallelism();
  std::string scene = "Name: Noise\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Textures:\n";
  for (std::size_t i = 0; i < count; ++i) {
    std::string path = first;
    if (i > 0) {
      // The same picture under another name: no room taken.
      path = PathOf("noise" + std::to_string(i) + ".png");
      ASSERT_EQ(::link(first.c_str(), path.c_str()), 0);
    }
    scene += "    Noise " + std::to_string(i) + ": " + path + "\n";
  }
  scene += "Hierarchy: {}\n";
  const double load_before = ChildrenSeconds();
  Scene* loaded = manager_->LoadScene(WriteText("noise.yaml", scene));
  const double load_seconds = ChildrenSeconds() - load_before;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const Texture* texture = loaded->GetAssetManager().GetTexture("Noise " + std::to_string(i));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), static_cast<unsigned>(kSide));
  }
  // The batches did take more than the limit each.
  EXPECT_GT(load_seconds / ImportHelper::Parallelism(), 1.2);
}

}  // namespace
