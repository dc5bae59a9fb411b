/*
 * Measures how long each curve evaluator takes to flatten the same generated keyframes into a
 * polyline: three evaluators on open curves, plus the Bézier one on a wrapped curve. MakeKeyframes
 * builds the input outside the timed loop. BM_Flatten then runs one EvaluateCurve per iteration
 * and reports keyframes per second and the size of the last polyline.
 */
#include "bezier_curve_evaluator.h"
#include "bspline_curve_evaluator.h"
#include "catmull_rom_curve_evaluator.h"

#include <benchmark/benchmark.h>
#include <glm/vec2.hpp>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {
// Keyframes one second apart with a small time jitter and a wavy value, the
// same on every run: the animation length is one second per keyframe.
std::vector<glm::vec2> MakeKeyframes(std::size_t count) {
  std::vector<glm::vec2> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i);
    // A jitter within ±0.3 keeps keyframe times strictly increasing, with neighbours at least 0.4
    // apart. For i = 1 the key is about (1.259, 12.43).
    keys.emplace_back(static_cast<float>(x + 0.3 * std::sin(2.1 * x)),
                      static_cast<float>(10.0 * std::sin(1.3 * x) + 3.0 * std::cos(0.37 * x)));
  }
  return keys;
}

template <typename Evaluator>
void BM_Flatten(benchmark::State& state, bool wrap) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::vector<glm::vec2> keys = MakeKeyframes(count);
  // The length equals count, so even the last key, at most count − 0.7, lies inside the animation.
  const double length = static_cast<double>(count);
  Evaluator evaluator;
  std::size_t points = 0;
  for (auto _ : state) {
    std::vector<glm::vec2> polyline = evaluator.EvaluateCurve(keys, length, wrap);
    points = polyline.size();
    benchmark::DoNotOptimize(polyline.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  state.counters["points"] = static_cast<double>(points);
}

void BM_Bezier(benchmark::State& state) { BM_Flatten<BezierCurveEvaluator>(state, false); }

void BM_BezierWrap(benchmark::State& state) { BM_Flatten<BezierCurveEvaluator>(state, true); }

void BM_BSpline(benchmark::State& state) { BM_Flatten<BSplineCurveEvaluator>(state, false); }

void BM_CatmullRom(benchmark::State& state) { BM_Flatten<CatmullRomCurveEvaluator>(state, false); }
}  // namespace

BENCHMARK(BM_Bezier)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BezierWrap)->Arg(12)->Arg(102)->Arg(1002);
BENCHMARK(BM_BSpline)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_CatmullRom)->Arg(10)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
