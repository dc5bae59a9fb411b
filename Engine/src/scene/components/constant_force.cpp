/*
 * Scales the per-mass force by mass: 0.1 × (0, -9.8, 0) gives (0, -0.98, 0).
 */
#include "scene/components/constant_force.h"

#include "scene/components/particle.h"

glm::vec3 ConstantForce::GetForce(const Particle& particle) const {
  return force_per_mass_ * particle.mass;
}
