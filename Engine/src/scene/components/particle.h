#pragma once

#include <glm/vec3.hpp>

// One particle of a particle system, in world space; owned by its system.
struct Particle {
  float mass = 0.1f;
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};  // world units per second
  glm::vec3 rotation{0.0f};  // Euler angles in degrees; the simulation leaves them alone
};
