// Import of a user's mesh file: a generated 100,352-triangle OBJ (a 225 x 225 vertex height
// field) imported through the helper process, against the same import in this process, the
// least work that gives the same arrays. Both use the full real-time post-processing.
// "ratio" is the helper's wall time over the in-process one, both timed in turn within every
// iteration so that drift of the machine's speed falls on both alike. Wall time, since the
// helper's work is another process's CPU time. On a loaded machine wall time mostly measures
// the wait for a processor, so "cpu_ratio" gives the same comparison in processor time: this
// process's plus that of the reaped helpers (RUSAGE_CHILDREN) against this process's alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "resource/importers.h"
#include "resource/mesh.h"
#include "support/helper_ratio.h"
#include "support/paired_times.h"

namespace {

constexpr int kSide = 225;  // vertices per side: 224 x 224 quads, 2 triangles each

// Writes the mesh once per run into a folder of its own, removed at exit.
class GeneratedMesh {
 public:
  GeneratedMesh() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mesh_import_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    path_ = (dir_ / "field.obj").string();
    std::ofstream out(path_);
    char line[96];
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x) {
        const float height = 0.1f * std::sin(0.11f * x) * std::cos(0.07f * z);
        std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\n", x / 224.0f, height, z / 224.0f);
        out << line;
      }
    for (int z = 0; z + 1 < kSide; ++z)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int a = z * kSide + x + 1;  // OBJ counts from 1
        const int b = a + 1, c = a + kSide, d = c + 1;
        out << "f " << a << ' ' << c << ' ' << b << "\nf " << b << ' ' << c << ' ' << d << '\n';
      }
  }
  ~GeneratedMesh() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

const std::string& MeshPath() {
  static GeneratedMesh mesh;
  return mesh.path();
}

void CheckImported(benchmark::State& state, const Mesh& mesh) {
  if (mesh.GetTriangles().size() != 3u * 2 * (kSide - 1) * (kSide - 1))
    state.SkipWithError("unexpected triangle count");
}

void BM_InProcessImport(benchmark::State& state) {
  const std::string& path = MeshPath();
  for (auto _ : state) {
    auto mesh = Importers::ImportMeshInProcess("Field", path);
    CheckImported(state, *mesh);
    benchmark::DoNotOptimize(mesh.get());
  }
}

void BM_HelperProcessImport(benchmark::State& state) {
  const std::string& path = MeshPath();
  for (auto _ : state) {
    auto mesh = Importers::ImportMesh("Field", path);
    CheckImported(state, *mesh);
    benchmark::DoNotOptimize(mesh.get());
  }
}

void BM_RatioToInProcess(benchmark::State& state) {
  const std::string& path = MeshPath();
  ReportHelperAgainstInProcess(
      state, [&] { return Importers::ImportMeshInProcess("Field", path); },
      [&] { return Importers::ImportMesh("Field", path); },
      [&](const auto& result) { CheckImported(state, result); });
}

}  // namespace

BENCHMARK(BM_InProcessImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HelperProcessImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RatioToInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
