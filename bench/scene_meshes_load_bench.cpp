// Opening a scene file that names 16 user meshes (generated OBJ height fields of 28,322 triangles
// each, separate files), with SceneManager::LoadScene, against what the same load costs when its
// imports run one after another: a new scene (the built-in library every load builds) and the 16
// imports through the helper, each waited for before the next starts. BM_LoadRatio times both in
// turn within every iteration; its "ratio" is the load's wall time over the sequential one's.
// BM_SceneLoad times the load alone, for comparing builds. Wall time: the imports' work is done
// by other processes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "curve_sampler.h"
#include "opengl/glsl_shader_factory.h"
#include "resource/importers.h"
#include "resource/mesh.h"
#include "scene/scene.h"
#include "scene/scenemanager/scene_manager.h"
#include "support/gl_bench_main.h"
#include "support/paired_times.h"
#include "support/scene_manager_fixture.h"

namespace {

constexpr int kMeshes = 16;
constexpr int kSide = 120;  // vertices per side of each height field

// The mesh files and the scene file naming them, written once per run and removed at exit.
class Files {
 public:
  Files() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "scene_meshes_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    std::string scene = "Name: Meshes\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n"
                        "  Meshes:\n";
    for (int m = 0; m < kMeshes; ++m) {
      const std::string path = (dir_ / ("field" + std::to_string(m) + ".obj")).string();
      Write(path, m);
      meshes_.push_back(path);
      scene += "    Field " + std::to_string(m) + ": " + path + "\n";
    }
    scene += "Hierarchy: {}\n";
    scene_ = (dir_ / "scene.yaml").string();
    std::ofstream(scene_) << scene;
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& scene() const { return scene_; }
  const std::vector<std::string>& meshes() const { return meshes_; }

 private:
  static void Write(const std::string& path, int seed) {
    std::ofstream out(path);
    char line[96];
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x) {
        const float height = 0.1f * std::sin(0.11f * x + seed) * std::cos(0.07f * z);
        std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\n", x / 119.0f, height, z / 119.0f);
        out << line;
      }
    for (int z = 0; z + 1 < kSide; ++z)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int a = z * kSide + x + 1;
        const int b = a + 1, c = a + kSide, d = c + 1;
        out << "f " << a << ' ' << c << ' ' << b << "\nf " << b << ' ' << c << ' ' << d << '\n';
      }
  }

  std::filesystem::path dir_;
  std::string scene_;
  std::vector<std::string> meshes_;
};

const Files& TheFiles() {
  static Files files;
  return files;
}

void CheckLoaded(benchmark::State& state, Scene* scene) {
  if (scene == nullptr) {
    state.SkipWithError("the scene did not load");
    return;
  }
  for (int m = 0; m < kMeshes; ++m) {
    Mesh* mesh = scene->GetAssetManager().GetMesh("Field " + std::to_string(m));
    if (mesh == nullptr || mesh->GetTriangles().size() != 3u * 2 * (kSide - 1) * (kSide - 1)) {
      state.SkipWithError("a mesh did not import");
      return;
    }
  }
}

void BM_SceneLoad(benchmark::State& state) {
  SceneManagerFixture& fixture = TheFixture();
  const Files& files = TheFiles();
  for (auto _ : state) {
    Scene* scene = fixture.manager.LoadScene(files.scene());
    state.PauseTiming();
    CheckLoaded(state, scene);
    fixture.manager.ReleaseScene();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_LoadRatio(benchmark::State& state) {
  SceneManagerFixture& fixture = TheFixture();
  const Files& files = TheFiles();
  using Clock = std::chrono::steady_clock;
  Clock::duration sequential{};
  Clock::duration load{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    fixture.manager.NewScene("Sequential");
    for (const std::string& path : files.meshes())
      benchmark::DoNotOptimize(Importers::ImportMesh("Field", path).get());
    const Clock::time_point middle = Clock::now();
    fixture.manager.ReleaseScene();
    const Clock::time_point again = Clock::now();
    Scene* scene = fixture.manager.LoadScene(files.scene());
    const Clock::time_point end = Clock::now();
    CheckLoaded(state, scene);
    fixture.manager.ReleaseScene();
    sequential += middle - start;
    load += end - again;
  }
  ReportPairedTimes<std::milli>(state, "sequential_ms", sequential, "load_ms", load);
}
BENCHMARK(BM_LoadRatio)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
    ->UseRealTime()->ReportAggregatesOnly(true);

}  // namespace

VORLA_GL_BENCHMARK_MAIN();
