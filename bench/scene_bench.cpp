// The scene's per-frame work during playback: the update pre-pass, the update (every property of
// every object is looked at) and the render pre-pass, over trees of a few hundred to a few
// thousand objects; and duplicating a subtree.
#include <benchmark/benchmark.h>

#include <glm/vec3.hpp>

#include <string>
#include <vector>

#include "opengl/glsl_shader_factory.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "support/gl_bench_main.h"

namespace {

// Fills the scene with `count` objects in groups of eight (one empty parent with spheres, cubes,
// lights and a collider under it), every object slightly moved.
void Populate(Scene& scene, int count) {
  SceneObject* parent = nullptr;
  for (int i = 0; i < count; ++i) {
    SceneObject* object = nullptr;
    const std::string name = "object " + std::to_string(i);
    switch (i % 8) {
      case 0: object = scene.CreateSceneObject(name); break;
      case 1: case 2: object = scene.CreateSphere(name); break;
      case 3: case 4: object = scene.CreateMesh(name, "Cube"); break;
      case 5: object = scene.CreatePointLight(name); break;
      case 6: object = scene.CreateDirectionalLight(name); break;
      default: object = scene.CreateSphereCollider(name); break;
    }
    object->GetTransform()->translation_.Set(glm::vec3(0.01f * i, 0.0f, 0.0f));
    if (i % 8 == 0)
      parent = object;
    else
      object->SetParent(*parent);
  }
}

void BM_SceneFrame(benchmark::State& state) {
  GLSLShaderFactory factory;
  Scene scene("Bench", factory);
  Populate(scene, static_cast<int>(state.range(0)));
  float time = 0.0f;
  for (auto _ : state) {
    scene.UpdatePrepass();
    scene.Update(time, 1.0f / 30.0f);
    scene.RenderPrepass();
    time += 1.0f / 30.0f;
    benchmark::DoNotOptimize(scene.GetLights().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneFrame)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_DuplicateGroup(benchmark::State& state) {
  GLSLShaderFactory factory;
  Scene scene("Bench", factory);
  Populate(scene, 8);
  const uint64_t group = scene.GetSceneRoot()->GetChildren().front()->GetUID();
  for (auto _ : state) {
    SceneObject* copy = scene.DuplicateSceneObject(group);
    scene.DeleteSceneObject(copy->GetUID());
  }
}
BENCHMARK(BM_DuplicateGroup)->Unit(benchmark::kMicrosecond);

}  // namespace

VORLA_GL_BENCHMARK_MAIN();
