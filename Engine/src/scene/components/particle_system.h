#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "properties/range_property.h"
#include "properties/resource_property.h"
#include "scene/components/component.h"

class Force;
class Material;
class SceneObject;
struct Particle;

// Makes its scene object an emitter: while simulating it emits one particle per period from the
// object's origin, moves every particle under its forces (gravity) and bounces the particles off
// the scene's sphere and plane colliders. Each particle is a ball of radius 0.5 to the colliders.
//
// Storage: `particles_` grows to kMaxParticles; after that each emission replaces the particle in
// `next_slot_` (the oldest) and advances the slot cyclically. Particle states are always finite:
// an emission or a step whose result would not be (an emitter matrix, a time step or a
// restitution that is not finite or overflows) is not applied.
class ParticleSystem : public Component {
 public:
  static constexpr uint32_t kMaxParticles = 100;

  ParticleSystem();
  ~ParticleSystem() override;

  ComponentType GetType() const override { return ComponentType::ParticleSystem; }
  ComponentType GetCategory() const override { return ComponentType::ParticleSystem; }
  // A stopped, empty system with the same property values.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // The emitter's world matrix, from the scene's update pre-pass.
  void UpdateModelMatrix(glm::mat4 m) { model_matrix_ = m; }

  // Clears the particles and runs.
  void StartSimulation();
  // Freezes the particles where they are; they stay drawn.
  void StopSimulation() { simulating_ = false; }
  // Clears the particles without changing whether the system runs.
  void ResetSimulation();

  // Emits one particle from the emitter's origin along its local direction (5, 5, 0); while
  // not simulating, nothing.
  void EmitParticles();
  // One step of `dt` seconds against the (object, world matrix) pairs of the scene's colliders:
  // at most one emission, then every particle moves and bounces. While not simulating, or for a
  // time step that is negative or not finite, nothing: a cursor moved back is no time run.
  void UpdateSimulation(float dt, const std::vector<std::pair<SceneObject*, glm::mat4>>& colliders);

  // In storage order; the renderer draws each.
  std::vector<Particle*> GetParticles() const;

  bool IsSimulating() const { return simulating_; }
  uint32_t GetEmittedCount() const { return emitted_count_; }
  double GetCountdown() const { return countdown_; }

  ResourceProperty<Material> material_;  // "Material": what every particle is drawn with
  RangeProperty period_;                 // "Period (s)": seconds between emissions
  RangeProperty restitution_;            // "Restitution": share of the normal speed kept

 private:
  void ClearParticles();

  uint32_t emitted_count_ = 0;  // since the last start or reset; stops at kMaxParticles
  uint32_t next_slot_ = 0;      // replaced by the next emission once the ring is full
  glm::mat4 model_matrix_{1.0f};
  double countdown_ = 0.0;      // seconds to the next emission
  bool simulating_ = false;
  std::vector<std::unique_ptr<Particle>> particles_;
  std::vector<std::unique_ptr<Force>> forces_;
};
