// Import of a user's image file: a generated 2048 x 2048 RGB PNG (a smooth gradient with a fine
// pattern, 8 bits per channel) decoded through the image helper process, against the same
// decoder in this process (the import of the shipped images), the least work that gives the
// same texture. BM_RatioToInProcess times both in turn within every iteration; "ratio" is the
// helper's wall time over the in-process one; "cpu_ratio" the same in processor time (this
// process's plus the reaped helpers' against this process's alone), which a loaded machine
// distorts less.
//
// BM_SceneWith20Textures opens a scene file that names 20 user images (512 x 512 PNGs) with
// SceneManager::LoadScene, against opening the same scene without them ("ratio" is the first over
// the second): a load's cost of its user textures. It uses only what every version of the editor
// has, so that two builds can be compared by its absolute times; "cpu_with_20_ms" is the
// processor time of the load with its textures (this process's plus its helpers'), which a
// loaded machine distorts less than the wall time.
//
// BM_SceneWith20TexturesRatioToInProcess opens the same scene with its user images through the
// helpers, against what the load cost when the images were decoded in this process: opening the
// scene without them, then importing each of its 20 files with the in-process decoder, in the
// order of the entries (the textures are freed outside the timing). "ratio" is the first over the second.
#include <benchmark/benchmark.h>

#include <QImage>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "curve_sampler.h"
#include "opengl/glsl_shader_factory.h"
#include "resource/asset_manager.h"
#include "resource/importers.h"
#include "resource/texture.h"
#include "scene/scene.h"
#include "scene/scenemanager/scene_manager.h"
#include "support/gl_bench_main.h"
#include "support/helper_ratio.h"
#include "support/paired_times.h"
#include "support/scene_manager_fixture.h"

namespace {

// A folder of generated files for the run, removed at exit.
class Folder {
 public:
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "image_import_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

const Folder& Files() {
  static Folder folder;
  return folder;
}

std::string WritePng(const std::string& name, int side, int seed) {
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x)
      line[x] = qRgb((x * 255 / side + seed) & 0xFF, (y * 255 / side) & 0xFF,
                     ((x ^ y) & 15) * 16);
  }
  const std::string path = Files().Path(name);
  if (!image.save(QString::fromStdString(path), "PNG")) std::abort();
  return path;
}

const std::string& LargePng() {
  static const std::string path = WritePng("large.png", 2048, 0);
  return path;
}

void CheckImported(benchmark::State& state, const Texture& texture) {
  if (texture.GetWidth() != 2048 || texture.GetHeight() != 2048)
    state.SkipWithError("unexpected image size");
}

void BM_RatioToInProcess(benchmark::State& state) {
  const std::string& path = LargePng();
  ReportHelperAgainstInProcess(
      state, [&] { return Importers::ImportTextureInProcess("Large", path); },
      [&] { return Importers::ImportTexture("Large", path); },
      [&](const auto& result) { CheckImported(state, result); });
}

std::string WriteScene(const std::string& name, int textures) {
  std::string text = "Name: Textures\nAnimation Length: 1\nAnimation FPS: 1\nAssets:\n";
  if (textures > 0) text += "    Textures:\n";
  for (int i = 0; i < textures; ++i) {
    const std::string file = "texture" + std::to_string(i) + ".png";
    static bool written[64] = {};
    if (!written[i]) {
      WritePng(file, 512, i * 11);
      written[i] = true;
    }
    text += "        Texture " + std::to_string(i) + ": \"" + Files().Path(file) + "\"\n";
  }
  const std::string path = Files().Path(name);
  std::ofstream(path) << text;
  return path;
}

void BM_SceneWith20Textures(benchmark::State& state) {
  GLSLShaderFactory shaders;
  NoCurves curves;
  SceneManager manager(shaders, curves);
  const std::string with = WriteScene("with.yaml", 20);
  const std::string without = WriteScene("without.yaml", 0);
  using Clock = std::chrono::steady_clock;
  Clock::duration baseline_time{};
  Clock::duration textures_time{};
  double textures_cpu = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Scene* plain = manager.LoadScene(without);
    const Clock::time_point middle = Clock::now();
    const double cpu_middle = ProcessCpuSeconds() + ChildrenCpuSeconds();
    Scene* textured = manager.LoadScene(with);
    const Clock::time_point end = Clock::now();
    textures_cpu += ProcessCpuSeconds() + ChildrenCpuSeconds() - cpu_middle;
    if (plain == nullptr || textured == nullptr ||
        textured->GetAssetManager().GetTextures().size() != 21)
      state.SkipWithError("the scene did not load its textures");
    baseline_time += middle - start;
    textures_time += end - middle;
  }
  ReportPairedTimes<std::milli>(state, "without_ms", baseline_time, "with_20_ms", textures_time);
  state.counters["cpu_with_20_ms"] = 1000 * textures_cpu / static_cast<double>(state.iterations());
}

void BM_SceneWith20TexturesRatioToInProcess(benchmark::State& state) {
  GLSLShaderFactory shaders;
  NoCurves curves;
  SceneManager manager(shaders, curves);
  const std::string with = WriteScene("with.yaml", 20);
  const std::string without = WriteScene("without.yaml", 0);
  using Clock = std::chrono::steady_clock;
  Clock::duration in_process_time{};
  Clock::duration helper_time{};
  for (auto _ : state) {
    std::vector<std::unique_ptr<Texture>> decoded;
    const Clock::time_point start = Clock::now();
    Scene* plain = manager.LoadScene(without);
    for (int i = 0; i < 20; ++i)
      decoded.push_back(Importers::ImportTextureInProcess(
          "Texture " + std::to_string(i), Files().Path("texture" + std::to_string(i) + ".png")));
    const Clock::time_point middle = Clock::now();
    Scene* textured = manager.LoadScene(with);
    const Clock::time_point end = Clock::now();
    if (plain == nullptr || textured == nullptr ||
        textured->GetAssetManager().GetTextures().size() != 21)
      state.SkipWithError("the scene did not load its textures");
    in_process_time += middle - start;
    helper_time += end - middle;
  }
  ReportPairedTimes<std::milli>(state, "in_process_ms", in_process_time, "helper_ms",
                                helper_time);
}

}  // namespace

BENCHMARK(BM_RatioToInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneWith20Textures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneWith20TexturesRatioToInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

VORLA_GL_BENCHMARK_MAIN();
