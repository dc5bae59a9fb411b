#include "scene/components/particle_system.h"

#include "resource/material.h"
#include "scene/components/constant_force.h"
#include "scene/components/force.h"
#include "scene/components/particle.h"
#include "scene/components/plane_collider.h"
#include "scene/components/sphere_collider.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/scene_manager.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <limits>

namespace {

// Every particle is a ball of this radius to the colliders.
constexpr double kParticleRadius = 0.5;
// A particle still touches a collider this far beyond its surface (or sunk behind a plane).
constexpr double kContactTolerance = 0.00001;

bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The unit vector along v; false when v has no usable direction (zero, or not finite).
bool Direction(const glm::vec3& v, glm::vec3* unit) {
  const float length = glm::length(v);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  *unit = v / length;
  return IsFinite(*unit);
}

// A collider entry resolved for one step: the shape in world space.
struct ColliderShape {
  bool is_sphere;
  glm::vec3 centre;
  double reach;        // sphere: the largest centre distance that still touches
  glm::vec3 normal;    // plane: the facing direction
  glm::vec3 x_axis;    // plane: the width direction
  glm::vec3 y_axis;    // plane: the height direction
  double half_width;
  double half_height;
};

std::vector<ColliderShape> ResolveColliders(
    const std::vector<std::pair<SceneObject*, glm::mat4>>& colliders) {
  std::vector<ColliderShape> shapes;
  shapes.reserve(colliders.size());
  for (const auto& [object, world] : colliders) {
    if (object == nullptr) continue;
    ColliderShape shape{};
    shape.centre = glm::vec3(world * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    if (!IsFinite(shape.centre)) continue;
    if (auto* sphere = object->GetComponent<SphereCollider>(ComponentType::Collider)) {
      shape.is_sphere = true;
      shape.reach = sphere->radius_.Get() + kContactTolerance + kParticleRadius;
      shapes.push_back(shape);
    } else if (auto* plane = object->GetComponent<PlaneCollider>(ComponentType::Collider)) {
      // A plane squashed flat by its object's scale has no direction to bounce along.
      if (!Direction(glm::vec3(world * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)), &shape.normal) ||
          !Direction(glm::vec3(world * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f)), &shape.x_axis) ||
          !Direction(glm::vec3(world * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f)), &shape.y_axis))
        continue;
      shape.is_sphere = false;
      shape.half_width = plane->width_.Get() / 2.0;
      shape.half_height = plane->height_.Get() / 2.0;
      shapes.push_back(shape);
    }
  }
  return shapes;
}

// The normal the particle bounces along and its speed along it (negative: approaching), or
// false when the particle does not touch the shape while moving into it.
bool Contact(const ColliderShape& shape, const Particle& particle, glm::vec3* n, float* v_n) {
  if (shape.is_sphere) {
    const glm::vec3 d = particle.position - shape.centre;
    const float r = glm::length(d);
    // At the very centre there is no direction to bounce along.
    if (!(r > 0.0f) || !(static_cast<double>(r) <= shape.reach)) return false;
    *n = d / r;
    *v_n = glm::dot(particle.velocity, *n);
    return *v_n < 0.0f;
  }
  *n = shape.normal;
  *v_n = glm::dot(particle.velocity, *n);
  if (!(*v_n < 0.0f)) return false;
  const float h = glm::dot(particle.position - shape.centre, *n);
  if (!(static_cast<double>(h) >= -kContactTolerance &&
        static_cast<double>(h) <= kParticleRadius + kContactTolerance))
    return false;
  const glm::vec3 q = particle.position - *n * h - shape.centre;
  return static_cast<double>(std::fabs(glm::dot(q, shape.x_axis))) < shape.half_width &&
         static_cast<double>(std::fabs(glm::dot(q, shape.y_axis))) < shape.half_height;
}

}  // namespace

ParticleSystem::ParticleSystem()
    : material_("Material"),
      period_("Period (s)", 0.0, 1.0, static_cast<double>(0.1f), static_cast<double>(0.01f)),
      restitution_("Restitution", 0.0, 2.0, 1.0, static_cast<double>(0.1f)) {
  properties_ = {&material_, &period_, &restitution_};
  forces_.push_back(std::make_unique<ConstantForce>(glm::vec3(0.0f, -9.8f, 0.0f)));
}

ParticleSystem::~ParticleSystem() = default;

Component* ParticleSystem::DuplicateComponent() const {
  auto* copy = new ParticleSystem();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void ParticleSystem::StartSimulation() {
  simulating_ = true;
  ClearParticles();
}

void ParticleSystem::ResetSimulation() { ClearParticles(); }

void ParticleSystem::ClearParticles() {
  particles_.clear();
  emitted_count_ = 0;
  next_slot_ = 0;
  countdown_ = period_.Get();
}

void ParticleSystem::EmitParticles() {
  if (!simulating_) return;
  countdown_ = period_.Get();
  auto particle = std::make_unique<Particle>();
  particle->position = glm::vec3(model_matrix_ * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  particle->velocity = glm::vec3(model_matrix_ * glm::vec4(5.0f, 5.0f, 0.0f, 0.0f));
  if (!IsFinite(particle->position) || !IsFinite(particle->velocity)) return;
  if (particles_.size() < kMaxParticles) {
    particles_.push_back(std::move(particle));
    ++emitted_count_;
  } else {
    particles_[next_slot_] = std::move(particle);
    next_slot_ = (next_slot_ + 1) % kMaxParticles;
  }
}

void ParticleSystem::UpdateSimulation(
    float dt, const std::vector<std::pair<SceneObject*, glm::mat4>>& colliders) {
  if (!simulating_ || !std::isfinite(dt) || dt < 0.0f) return;
  countdown_ -= dt;
  if (countdown_ <= 0.0) EmitParticles();

  const std::vector<ColliderShape> shapes = ResolveColliders(colliders);
  // A restitution beyond the float range (only a scene file or a curve can set one) bounces
  // nothing rather than overflowing.
  const double e = restitution_.Get();
  const bool bounces = std::isfinite(e) && std::fabs(e) <= std::numeric_limits<float>::max();
  const float restitution = bounces ? static_cast<float>(e) : 0.0f;
  for (const auto& particle : particles_) {
    glm::vec3 force(0.0f);
    for (const auto& f : forces_) force += f->GetForce(*particle);
    const glm::vec3 position = particle->position + particle->velocity * dt;
    const glm::vec3 velocity = particle->velocity + (force / particle->mass) * dt;
    if (!IsFinite(position) || !IsFinite(velocity)) continue;
    particle->position = position;
    particle->velocity = velocity;

    if (!bounces) continue;
    for (const ColliderShape& shape : shapes) {
      glm::vec3 n;
      float v_n = 0.0f;
      if (!Contact(shape, *particle, &n, &v_n)) continue;
      const glm::vec3 bounced = (particle->velocity - v_n * n) - restitution * v_n * n;
      if (IsFinite(bounced)) particle->velocity = bounced;
    }
  }
}

std::vector<Particle*> ParticleSystem::GetParticles() const {
  std::vector<Particle*> particles;
  particles.reserve(particles_.size());
  for (const auto& particle : particles_) particles.push_back(particle.get());
  return particles;
}

void ParticleSystem::Serialize(SceneManager& manager) { manager.Serialize(this); }
