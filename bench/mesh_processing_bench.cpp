// Cost of one smoothing pass and of appending meshes, on regular grids of growing size.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "mesh_processing.h"
#include "resource/mesh.h"

static void Grid(Mesh& mesh, uint32_t size) {
  std::vector<float> p;
  std::vector<uint32_t> t;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) p.insert(p.end(), {float(x), float(y), float(x % 3)});
  for (uint32_t y = 0; y + 1 < size; ++y)
    for (uint32_t x = 0; x + 1 < size; ++x) {
      const uint32_t i = y * size + x;
      t.insert(t.end(), {i, i + 1, i + size + 1, i, i + size + 1, i + size});
    }
  mesh.SetPositions(p);
  mesh.SetTriangles(t);
}

static void BM_FilterMeshInPlace(benchmark::State& state) {
  Mesh mesh("grid", MeshType::Triangles);
  Grid(mesh, static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    MeshProcessing::FilterMesh(mesh, mesh, 0.5);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(mesh.GetTriangles().size() / 3));
}
BENCHMARK(BM_FilterMeshInPlace)->Arg(16)->Arg(64)->Arg(256);

static void BM_AppendGrid(benchmark::State& state) {
  Mesh part("part", MeshType::Triangles);
  Grid(part, static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    Mesh whole("whole", MeshType::Triangles);
    for (int i = 0; i < 8; ++i) whole.Append(part, glm::mat4(1.0f));
    benchmark::DoNotOptimize(whole.GetPositions().data());
  }
}
BENCHMARK(BM_AppendGrid)->Arg(16)->Arg(64);

BENCHMARK_MAIN();
