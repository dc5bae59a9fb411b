/*
 * Times one particle-system update against 1, 10 or 100 sphere or plane colliders. ColliderScene
 * owns the collider objects and pairs each with a world matrix. StepFullSystem fills the system up
 * to its particle limit before timing, then times single updates against those pairs.
 */
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <memory>
#include <utility>
#include <vector>

#include "scene/components/particle.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane_collider.h"
#include "scene/components/sphere_collider.h"
#include "scene/scene_object.h"

namespace {

// Colliders spread along the particles' path: spheres ahead of the emitter, planes facing up
// below it, so that some particles bounce in every step.
struct ColliderScene {
  std::vector<std::unique_ptr<SceneObject>> objects;
  // Non-owning pointers into objects. Moving the unique_ptrs keeps each pointee in place, so these
  // pointers stay valid while the scene lives.
  std::vector<std::pair<SceneObject*, glm::mat4>> colliders;

  ColliderScene(int count, bool spheres) {
    const glm::mat4 identity(1.0f);
    for (int i = 0; i < count; ++i) {
      auto object = std::make_unique<SceneObject>("Collider");
      glm::mat4 world;
      if (spheres) {
        object->AddComponent<SphereCollider>();
        // For example, i = 7 places the sphere at (3.5, 0.4, 0).
        world = glm::translate(identity, glm::vec3(0.5f * i, 0.2f * (i % 5), 0));
      } else {
        object->AddComponent<PlaneCollider>()->width_.Set(4.0);
        // For example, i = 2 translates the plane to (1.0, -1.2, 0) before the rotation about x.
        world = glm::rotate(glm::translate(identity, glm::vec3(0.5f * i, -1.0f - 0.1f * i, 0)),
                            glm::radians(-90.0f), glm::vec3(1, 0, 0));
      }
      // get() must run before the move below, which leaves object null.
      colliders.emplace_back(object.get(), world);
      objects.push_back(std::move(object));
    }
  }
};

// One step of a full system (100 particles, one emission replacing the oldest) against the
// given number of colliders.
void StepFullSystem(benchmark::State& state, bool spheres) {
  const ColliderScene scene(static_cast<int>(state.range(0)), spheres);
  ParticleSystem system;
  system.period_.Set(0.0);
  system.StartSimulation();
  const float dt = 1.0f / 30.0f;
  // The warm-up stays outside the timed loop, so every measured step runs on a full system.
  while (system.GetParticles().size() < ParticleSystem::kMaxParticles)
    system.UpdateSimulation(dt, scene.colliders);
  for (auto _ : state) {
    system.UpdateSimulation(dt, scene.colliders);
    // front() is valid because the fill loop left the particle list non-empty.
    benchmark::DoNotOptimize(system.GetParticles().front()->velocity);
  }
  // For example, Arg(10) counts kMaxParticles times 10 particle-collider pairs per iteration.
  state.SetItemsProcessed(state.iterations() * ParticleSystem::kMaxParticles * state.range(0));
}

void BM_StepAgainstSpheres(benchmark::State& state) { StepFullSystem(state, true); }
void BM_StepAgainstPlanes(benchmark::State& state) { StepFullSystem(state, false); }

BENCHMARK(BM_StepAgainstSpheres)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_StepAgainstPlanes)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
