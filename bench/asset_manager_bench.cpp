// Construction of a whole asset manager: every new and every opened scene
// pays it (four mesh imports with full post-processing, a texture, and the
// compilation of every built-in program).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "opengl/glsl_shader_factory.h"
#include "resource/asset_manager.h"
#include "support/gl_bench_main.h"

static void BM_AssetManagerConstruction(benchmark::State& state) {
  GLSLShaderFactory factory;
  for (auto _ : state) {
    AssetManager manager(factory);
    benchmark::DoNotOptimize(&manager);
  }
}
BENCHMARK(BM_AssetManagerConstruction)->Unit(benchmark::kMillisecond);

VORLA_GL_BENCHMARK_MAIN();
