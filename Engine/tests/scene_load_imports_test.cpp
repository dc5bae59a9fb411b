// The user files of one scene load are imported side by side, and the load logs their results in
// the order of the file's entries, as one import after another would.
#include "scene_manager_fixture.h"

#include <unistd.h>

#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "import_limits.h"
#include "resource/asset_manager.h"
#include "resource/import_helper.h"
#include "resource/importers.h"
#include "resource/mesh.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"

namespace {

class SceneLoadImportsTest : public SceneManagerFixture {
 protected:
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const LogLine& line : log_)
      if (line.second == Priority::Error) errors.push_back(line.first);
    return errors;
  }
};

// Three looping meshes and a good one: the load ends after about one helper limit, with the
// three errors in entry order and the good mesh imported; all four ran at once in one run.
TEST_F(SceneLoadImportsTest, MeshesOfOneLoadImportSideBySide) {
  if (ImportHelper::Parallelism() < 4) GTEST_SKIP() << "needs four helpers at once";
  const ScopedStuckImports stuck;
  const std::string loop = kStuckMeshText;
  const std::string a = WriteText("a.obj", loop);
  const std::string b = WriteText("b.obj", loop);
  const std::string c = WriteText("c.obj", loop);
  const std::string good = WriteText("good.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const double limit = HangLimitSeconds([&good] { MeshImportProcess::Import(good); });
  ScopedImportLimits hang(HangLimits(limit));
  const std::string scene = WriteText(
      "scene.yaml", "Name: Loops\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                    "    C: " + c + "\n    A: " + a + "\n    Good: " + good + "\n    B: " + b +
                        "\nHierarchy: {}\n");
  const HelperRuns counter;
  Scene* loaded = manager_->LoadScene(scene);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(counter.count(), 1);
  EXPECT_EQ(ImportHelper::PeakAliveOfLastRun(), 4u);
  // In the order of the file's entries.
  const std::string late = "\": the import took longer than " + ImportHelper::Seconds(limit);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Failed to import mesh \"" + c + late,
                                                "Failed to import mesh \"" + a + late,
                                                "Failed to import mesh \"" + b + late}));
  Mesh* mesh = loaded->GetAssetManager().GetMesh("Good");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetPath(), good);
  EXPECT_EQ(mesh->GetTriangles().size(), 3u);
}

// The PLY files a scene names that are cut short are refused by the load at once, each with its
// reason, and no helper starts for them; the others import as usual.
TEST_F(SceneLoadImportsTest, PlyFilesCutShortStartNoHelper) {
  const std::string header = WriteText("header.ply", "ply\nformat ascii");
  const std::string data =
      std::string(VORLA_TEST_DATA_DIR) + "/cut/ply-vertex-count-past-the-data.ply";
  const std::string scene = WriteText(
      "cut.yaml", "Name: Cut\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                  "    Header: " + header + "\n    Data: " + data + "\nHierarchy: {}\n");
  const HelperRuns counter;
  Scene* loaded = manager_->LoadScene(scene);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{
                "Failed to import mesh \"" + header +
                    "\": the PLY header does not end: the file ends without an \"end_header\" "
                    "line",
                "Failed to import mesh \"" + data +
                    "\": the file ends before the 100000001 element lines that its PLY header "
                    "announces"}));
}

// A load that names no user file starts no helper; a path named twice is imported once by the
// prefetch, and the second entry imports it again itself.
TEST_F(SceneLoadImportsTest, OnlyUserFilesAreImportedAhead) {
  const std::string good = WriteText("good.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const HelperRuns counter;
  const std::string library = WriteText(
      "library.yaml", "Name: L\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                      "    Teapot: assets/teapot.obj\n    Missing: " + PathOf("missing.obj") +
                          "\nHierarchy: {}\n");
  ASSERT_NE(manager_->LoadScene(library), nullptr);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(Errors().size(), 1u);

  const std::string twice = WriteText(
      "twice.yaml", "Name: T\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Meshes:\n"
                    "    One: " + good + "\n    Two: " + good + "\nHierarchy: {}\n");
  Scene* loaded = manager_->LoadScene(twice);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(counter.count(), 2);  // the prefetch, then the second entry's own import
  EXPECT_NE(loaded->GetAssetManager().GetMesh("One"), nullptr);
  EXPECT_NE(loaded->GetAssetManager().GetMesh("Two"), nullptr);
}

// Every image of a load has the whole processor-time limit of its own, however many share a
// helper: under a limit several times what one picture costs, a scene of such pictures whose
// batches take more than the limit each imports every one.
//
// The verdict is which files failed: none may, and no picture comes near the limit at any load
// (it has eight times what one picture alone cost). That the batches did take more than the
// limit is measured on the load itself; a load whose batches were quicker (the pictures cost less
// than when the cost was measured) proves nothing either way and is run again with more
// pictures.
TEST_F(SceneLoadImportsTest, EveryImageHasTheWholeProcessorTimeLimitOfItsOwn) {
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

  // What one picture costs alone, helper and all, under the normal limits, and what of that is
  // its decoding (a picture of a few pixels costs the rest).
  QImage dot(2, 2, QImage::Format_RGB32);
  dot.fill(Qt::white);
  const std::string small = PathOf("dot.png");
  ASSERT_TRUE(dot.save(QString::fromStdString(small), "png"));
  double before = ChildrenSeconds();
  ASSERT_NE(Importers::ImportTexture("Dot", small), nullptr);
  const double start_up = ChildrenSeconds() - before;
  before = ChildrenSeconds();
  ASSERT_NE(Importers::ImportTexture("Alone", first), nullptr);
  const double alone = ChildrenSeconds() - before;
  const double decoding = std::max(alone - start_up, 0.01);
  MeshImportProcess::Limits limits;
  limits.cpu_seconds = static_cast<std::uint32_t>(std::max(1.0, std::ceil(8 * alone)));
  // The wall clock must not end a batch first, however loaded the machine: a batch's limit
  // restarts with every picture it answers, but ends two limits after the load began.
  limits.wall_seconds = 600;
  ScopedImportLimits scoped(limits);

  // About one and a half limits' worth of decoding a batch at first.
  std::size_t per_batch = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::ceil(1.5 * limits.cpu_seconds / decoding)), 3, 96);
  std::size_t linked = 1;
  for (int round = 0;; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t count = per_batch * ImportHelper::Parallelism();
    std::string scene =
        "Name: Noise\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Textures:\n";
    for (std::size_t i = 0; i < count; ++i) {
      // The same picture under other names: no room taken.
      const std::string path = i == 0 ? first : PathOf("noise" + std::to_string(i) + ".png");
      if (i >= linked) {
        ASSERT_EQ(::link(first.c_str(), path.c_str()), 0);
      }
      scene += "    Noise " + std::to_string(i) + ": " + path + "\n";
    }
    linked = std::max(linked, count);
    scene += "Hierarchy: {}\n";
    log_.clear();
    const double load_before = ChildrenSeconds();
    Scene* loaded = manager_->LoadScene(WriteText("noise.yaml", scene));
    const double batch_seconds = (ChildrenSeconds() - load_before) / ImportHelper::Parallelism();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(Errors(), std::vector<std::string>{});
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      const Texture* texture = loaded->GetAssetManager().GetTexture("Noise " + std::to_string(i));
      ASSERT_NE(texture, nullptr);
      ASSERT_EQ(texture->GetWidth(), static_cast<unsigned>(kSide));
    }
    // The batches took more than the limit each: every picture had a whole limit of its own.
    if (batch_seconds > 1.2 * limits.cpu_seconds) break;
    // Sixteen times the pictures are enough unless the load ran sixteen times faster than the
    // picture alone did.
    ASSERT_LT(round, 4) << "the batches never took more than the limit of "
                        << limits.cpu_seconds << " s: " << batch_seconds << " s with " << per_batch
                        << " pictures each; one picture alone took " << alone << " s";
    per_batch *= 2;
  }
}

}  // namespace
