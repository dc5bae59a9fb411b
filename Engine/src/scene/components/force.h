#pragma once

#include <glm/vec3.hpp>

struct Particle;

// A force field that a particle system applies to each of its particles every step.
class Force {
 public:
  virtual ~Force() = default;

  virtual glm::vec3 GetForce(const Particle& particle) const = 0;
};
