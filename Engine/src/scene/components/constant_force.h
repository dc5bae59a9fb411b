#pragma once

#include <glm/vec3.hpp>

#include "scene/components/force.h"

// A force proportional to the particle's mass, so a constant acceleration (gravity).
class ConstantForce : public Force {
 public:
  explicit ConstantForce(glm::vec3 force_per_mass) : force_per_mass_(force_per_mass) {}

  glm::vec3 GetForce(const Particle& particle) const override;

 private:
  glm::vec3 force_per_mass_;
};
