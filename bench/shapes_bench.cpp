// Cost of one rebuild of a shape's generated mesh at its finest setting, the work a setting
// change (or an animated roundness, once per frame) makes.
#include <benchmark/benchmark.h>

#include "resource/mesh.h"
#include "scene/components/plane.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"

// Each Set of "Subdivisions" notifies, so setting the same index again rebuilds the mesh.
template <typename Shape>
static void BM_RebuildAtSubdivisionFive(benchmark::State& state) {
  Shape shape;
  shape.subdivisions_.Set(5);
  for (auto _ : state) {
    shape.subdivisions_.Set(5);
    benchmark::DoNotOptimize(shape.GetMesh());
  }
  state.counters["vertices"] = static_cast<double>(shape.GetMesh()->GetPositions().size() / 3);
}
BENCHMARK_TEMPLATE(BM_RebuildAtSubdivisionFive, Sphere)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RebuildAtSubdivisionFive, Plane)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_RebuildAtSubdivisionFive, Ring)->Unit(benchmark::kMicrosecond);

// An animated roundness: alternating values, so no Set is skipped as unchanged.
static void BM_SphereRoundnessChange(benchmark::State& state) {
  Sphere sphere;
  sphere.subdivisions_.Set(static_cast<int>(state.range(0)));
  bool flip = false;
  for (auto _ : state) {
    sphere.roundness_.Set(flip ? 0.25 : 0.3);
    flip = !flip;
    benchmark::DoNotOptimize(sphere.GetMesh());
  }
}
BENCHMARK(BM_SphereRoundnessChange)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
