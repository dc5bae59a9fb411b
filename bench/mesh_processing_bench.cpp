// Cost of one smoothing pass and of appending meshes, on regular grids of growing size.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "grid_mesh.h"
#include "mesh_processing.h"
#include "resource/mesh.h"

// A grid whose heights repeat 0, 1, 2 along x, so that smoothing moves the vertices.
static void Grid(Mesh& mesh, uint32_t size) {
  mesh.SetPositions(GridPositions(size, [](uint32_t x, uint32_t) { return float(x % 3); }));
  mesh.SetTriangles(GridTriangles(size));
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
