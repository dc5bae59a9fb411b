/*
 * Tests ParticleSystem's material, period and restitution properties and its emission countdown.
 * It also covers one step of motion followed by gravity, emission from the model matrix, and a
 * store capped at 100 particles that replaces the oldest. Further tests check bounces off sphere
 * and plane colliders, start, stop and reset, and negative, non-finite or overflowing input.
 * UpdateSimulation takes colliders as (scene object, world matrix) pairs; the fixture owns the
 * objects in objects_, lists them in colliders_, and Spawn overwrites the first emitted particle's
 * state.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glm_near.h"
#include "properties/range_property.h"
#include "resource/material.h"
#include "scene/components/component.h"
#include "scene/components/particle.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane_collider.h"
#include "scene/components/sphere_collider.h"
#include "scene/scene_object.h"

namespace {

using Colliders = std::vector<std::pair<SceneObject*, glm::mat4>>;

const glm::mat4 kIdentity(1.0f);
// Local +Z up: the plane collider faces +Y.
const glm::mat4 kFacingUp = glm::rotate(kIdentity, glm::radians(-90.0f), glm::vec3(1, 0, 0));

void ExpectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_TRUE(VectorsNear(actual, expected, tolerance));
}

// Checks position and velocity only; mass and rotation are not covered.
bool IsFinite(const Particle& particle) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(particle.position[i]) || !std::isfinite(particle.velocity[i])) return false;
  return true;
}

// A running system holding one particle placed by hand; a step of 0 s then tests the colliders
// against exactly that state (a period of 1 s keeps further emissions away).
class ParticleSystemTest : public ::testing::Test {
 protected:
  // Period 1 is set before StartSimulation so the countdown starts from it; the direct
  // EmitParticles provides the particle that at(0) returns, and at(0) throws if none was emitted.
  Particle* Spawn(glm::vec3 position, glm::vec3 velocity) {
    system_.period_.Set(1.0);
    system_.StartSimulation();
    system_.EmitParticles();
    Particle* particle = system_.GetParticles().at(0);
    particle->position = position;
    particle->velocity = velocity;
    return particle;
  }

  // The object stays owned by objects_ while colliders_ keeps only its raw pointer, paired with a
  // matrix that moves the sphere to centre.
  SceneObject* SphereAt(glm::vec3 centre, double radius) {
    auto object = std::make_unique<SceneObject>("Sphere Collider");
    object->AddComponent<SphereCollider>()->radius_.Set(radius);
    colliders_.emplace_back(object.get(), glm::translate(kIdentity, centre));
    objects_.push_back(std::move(object));
    return objects_.back().get();
  }

  SceneObject* PlaneWith(glm::mat4 world, double width, double height) {
    auto object = std::make_unique<SceneObject>("Plane Collider");
    auto* plane = object->AddComponent<PlaneCollider>();
    plane->width_.Set(width);
    plane->height_.Set(height);
    colliders_.emplace_back(object.get(), world);
    objects_.push_back(std::move(object));
    return objects_.back().get();
  }

  ParticleSystem system_;
  // Owns every collider object for the whole test; clearing colliders_ does not destroy them, so
  // the pointers it held stay valid.
  std::vector<std::unique_ptr<SceneObject>> objects_;
  // Passed to UpdateSimulation in this order: later entries see the velocity earlier ones left.
  Colliders colliders_;
};

// Defaults are float values widened to double (0.1f is not exactly 0.1), so the expectations
// compare against the same conversion rather than decimal literals.
TEST_F(ParticleSystemTest, PropertiesAndKinds) {
  const std::vector<Property*> properties = system_.GetProperties();
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0], &system_.material_);
  EXPECT_EQ(system_.material_.GetName(), "Material");
  EXPECT_EQ(system_.material_.Get(), nullptr);
  const struct {
    RangeProperty* property;
    const char* name;
    double min, max, value, step;
  } ranges[] = {
      {&system_.period_, "Period (s)", 0, 1, static_cast<double>(0.1f),
       static_cast<double>(0.01f)},
      {&system_.restitution_, "Restitution", 0, 2, 1, static_cast<double>(0.1f)},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(ranges[i].name);
    EXPECT_EQ(properties[1 + i], ranges[i].property);
    EXPECT_EQ(ranges[i].property->GetName(), ranges[i].name);
    EXPECT_EQ(ranges[i].property->GetMin(), ranges[i].min);
    EXPECT_EQ(ranges[i].property->GetMax(), ranges[i].max);
    EXPECT_EQ(ranges[i].property->Get(), ranges[i].value);
    EXPECT_EQ(ranges[i].property->GetStep(), ranges[i].step);
  }
  EXPECT_EQ(system_.GetType(), ComponentType::ParticleSystem);
  EXPECT_EQ(system_.GetCategory(), ComponentType::ParticleSystem);
  EXPECT_FALSE(system_.IsSimulating());
  EXPECT_TRUE(system_.GetParticles().empty());

  SphereCollider sphere;
  PlaneCollider plane;
  EXPECT_EQ(static_cast<int>(sphere.GetType()), 16);
  EXPECT_EQ(static_cast<int>(plane.GetType()), 17);
  EXPECT_EQ(static_cast<int>(sphere.GetCategory()), 15);
  EXPECT_EQ(static_cast<int>(plane.GetCategory()), 15);
  const double tenth = static_cast<double>(0.1f);
  const double hundredth = static_cast<double>(0.01f);
  const std::pair<RangeProperty*, double> sizes[] = {
      {&sphere.radius_, 0.5}, {&plane.width_, 1.0}, {&plane.height_, 1.0}};
  for (const auto& [range, value] : sizes) {
    SCOPED_TRACE(range->GetName());
    EXPECT_EQ(range->GetMin(), hundredth);
    EXPECT_EQ(range->GetMax(), 10.0);
    EXPECT_EQ(range->Get(), value);
    EXPECT_EQ(range->GetStep(), tenth);
  }
  EXPECT_EQ(sphere.GetProperties(), std::vector<Property*>{&sphere.radius_});
  EXPECT_EQ(plane.GetProperties(), (std::vector<Property*>{&plane.width_, &plane.height_}));
}

// Each emission restarts the countdown at the full 0.1, so three 0.04 s steps pass each time: 0.1,
// 0.06, 0.02, then below zero emits at step 3, again at 6 and 9.
TEST_F(ParticleSystemTest, EmitsWhenTheCountdownRunsOutAndRestartsIt) {
  system_.StartSimulation();
  EXPECT_EQ(system_.GetCountdown(), static_cast<double>(0.1f));
  std::vector<int> emitting_steps;
  for (int step = 1; step <= 10; ++step) {
    const std::size_t before = system_.GetParticles().size();
    system_.UpdateSimulation(0.04f, {});
    if (system_.GetParticles().size() > before) emitting_steps.push_back(step);
  }
  EXPECT_EQ(emitting_steps, (std::vector<int>{3, 6, 9}));
}

// With period 0 every step emits, but only one particle, even though 0.5 s would span many
// periods.
TEST_F(ParticleSystemTest, PeriodZeroEmitsOncePerStep) {
  system_.period_.Set(0.0);
  system_.StartSimulation();
  for (int step = 0; step < 5; ++step) system_.UpdateSimulation(0.5f, {});
  EXPECT_EQ(system_.GetParticles().size(), 5u);
}

// Emitted at the origin with (5, 5, 0), the particle first moves 0.1 s at that velocity to (0.5,
// 0.5, 0), then gravity takes 9.8 * 0.1 from its vertical speed: 5 - 0.98 = 4.02.
TEST_F(ParticleSystemTest, FirstStepMovesWithTheEmittedVelocityThenAppliesGravity) {
  system_.period_.Set(0.0);
  system_.StartSimulation();
  system_.UpdateSimulation(0.1f, {});
  ASSERT_EQ(system_.GetParticles().size(), 1u);
  const Particle& particle = *system_.GetParticles()[0];
  ExpectVec3Near(particle.position, {0.5f, 0.5f, 0}, 1e-6f);
  ExpectVec3Near(particle.velocity, {5, 4.02f, 0}, 1e-5f);
  EXPECT_EQ(particle.mass, 0.1f);
  EXPECT_EQ(particle.rotation, glm::vec3(0));
}

// EmitParticles runs without a step, so neither motion nor gravity applies: the particle sits at
// the matrix's translation, whatever its rotation and scale.
TEST_F(ParticleSystemTest, EmitsFromTheEmitterOriginAlongItsLocalDirection) {
  glm::mat4 m = glm::translate(kIdentity, glm::vec3(1, 2, 3));
  m = glm::rotate(m, glm::radians(90.0f), glm::vec3(0, 1, 0));
  m = glm::scale(m, glm::vec3(2));
  system_.UpdateModelMatrix(m);
  system_.StartSimulation();
  system_.EmitParticles();
  const Particle& particle = *system_.GetParticles().at(0);
  ExpectVec3Near(particle.position, {1, 2, 3}, 1e-6f);
  // Local (5, 5, 0), turned about +Y by 90 degrees and doubled.
  ExpectVec3Near(particle.velocity, {0, 10, -10}, 1e-5f);
}

// One emission per step fills the store in 100 steps; further steps keep it at 100 and the emitted
// count stops growing.
TEST_F(ParticleSystemTest, HundredParticlesFormARingReplacingTheOldest) {
  system_.period_.Set(0.0);
  system_.StartSimulation();
  const float dt = 0.01f;
  for (int step = 0; step < 100; ++step) system_.UpdateSimulation(dt, {});
  ASSERT_EQ(system_.GetParticles().size(), 100u);
  EXPECT_EQ(system_.GetEmittedCount(), 100u);
  // Storage order is emission order: the first particle has fallen the longest.
  EXPECT_LT(system_.GetParticles()[0]->velocity.y, system_.GetParticles()[1]->velocity.y);

  // 4.902: the replacement is emitted and given one step of gravity in the same update, like the
  // first particle in the test above.
  const float fresh = 5.0f - 9.8f * dt;  // the vertical speed after one step
  // Replacement walks through slots 0, 1, 2 in turn, each holding the oldest left, so the store
  // works as a ring in emission order.
  for (int replaced = 0; replaced < 3; ++replaced) {
    SCOPED_TRACE(replaced);
    system_.UpdateSimulation(dt, {});
    const std::vector<Particle*> particles = system_.GetParticles();
    ASSERT_EQ(particles.size(), 100u);
    EXPECT_EQ(system_.GetEmittedCount(), 100u);
    EXPECT_NEAR(particles[replaced]->velocity.y, fresh, 1e-5f);
    // The next slot now holds the oldest particle left.
    EXPECT_LT(particles[replaced + 1]->velocity.y, particles[99]->velocity.y);
  }
}

struct BounceCase {
  const char* name;
  bool sphere;          // else a plane collider with world matrix `plane_world`
  glm::mat4 plane_world;
  glm::vec3 position;   // the sphere is centred on the origin, radius 0.1
  glm::vec3 velocity;
  double restitution;
  glm::vec3 expected;   // velocity after the step
};

// On the sphere, (1, -2, 0) at (0, 0.6, 0) has normal (0, 1, 0); the normal part -2 reverses and
// scales by 0.5 to 1 while the tangent part 1 stays, giving (1, 1, 0). Restitution 0 removes the
// normal part, 2 doubles it. The sphere of radius 0.1 still reaches 0.6 but not 0.6002; the plane,
// facing +Y and 1 wide, reaches 0.4 above it but not 0.6, and x = 0.6 lies outside its half-width
// of 0.5.
const BounceCase kBounceCases[] = {
    {"SphereFallingOntoIt", true, {}, {0, 0.6f, 0}, {1, -2, 0}, 0.5, {1, 1, 0}},
    {"SphereElastic", true, {}, {0, 0.6f, 0}, {1, -2, 0.5f}, 1.0, {1, 2, 0.5f}},
    {"SphereSlides", true, {}, {0.6f, 0, 0}, {-3, 1, 0}, 0.0, {0, 1, 0}},
    {"SphereGains", true, {}, {0, 0, -0.6f}, {0, 0, 1}, 2.0, {0, 0, -2}},
    {"SphereJustOutOfReach", true, {}, {0, 0.6002f, 0}, {0, -1, 0}, 1.0, {0, -1, 0}},
    {"SphereMovingAwayInside", true, {}, {0, 0.3f, 0}, {1, 1, 0}, 1.0, {1, 1, 0}},
    {"SphereAtItsCentre", true, {}, {0, 0, 0}, {0, -1, 0}, 1.0, {0, -1, 0}},
    {"PlaneBelowReach", false, kFacingUp, {0.2f, 0.4f, 0.1f}, {0.5f, -2, 0.25f}, 1.0,
     {0.5f, 2, 0.25f}},
    {"PlaneHalfRestitution", false, kFacingUp, {0, 0.4f, 0}, {0, -2, 0}, 0.5, {0, 1, 0}},
    {"PlaneTooHighAbove", false, kFacingUp, {0, 0.6f, 0}, {0, -2, 0}, 1.0, {0, -2, 0}},
    {"PlaneMovingAway", false, kFacingUp, {0, 0.4f, 0}, {0, 2, 0}, 1.0, {0, 2, 0}},
    {"PlaneSunkWithinTolerance", false, kFacingUp, {0, -0.000005f, 0}, {0, -1, 0}, 1.0,
     {0, 1, 0}},
    {"PlaneSunkTooDeep", false, kFacingUp, {0, -0.00002f, 0}, {0, -1, 0}, 1.0, {0, -1, 0}},
    {"PlaneBesideTheRectangle", false, kFacingUp, {0.6f, 0.4f, 0}, {0, -2, 0}, 1.0, {0, -2, 0}},
    // Width and height are world lengths: scaling the object does not enlarge the rectangle.
    {"PlaneScaledStillOneWide", false, glm::scale(kFacingUp, glm::vec3(3)), {0.6f, 0.4f, 0},
     {0, -2, 0}, 1.0, {0, -2, 0}},
    {"PlaneScaledBounces", false, glm::scale(kFacingUp, glm::vec3(3)), {0.4f, 0.4f, 0},
     {0, -2, 0}, 1.0, {0, 2, 0}},
    // A plane squashed flat along its normal has no facing direction: nothing bounces.
    {"PlaneFlattened", false, glm::scale(kFacingUp, glm::vec3(1, 1, 0)), {0, 0.4f, 0},
     {0, -2, 0}, 1.0, {0, -2, 0}},
    // A restitution no float holds (from a scene file or a curve) bounces nothing.
    {"SphereHugeRestitution", true, {}, {0, 0.6f, 0}, {0, -2, 0}, 1e39, {0, -2, 0}},
    {"SphereInfiniteRestitution", true, {}, {0, 0.6f, 0}, {0, -2, 0},
     std::numeric_limits<double>::infinity(), {0, -2, 0}},
    {"PlaneNaNRestitution", false, kFacingUp, {0, 0.4f, 0}, {0, -2, 0},
     std::numeric_limits<double>::quiet_NaN(), {0, -2, 0}},
};

// colliders_ is cleared per row while objects_ keeps growing; a step of 0 s changes velocity only
// through a bounce, so the position must stay exactly as placed.
TEST_F(ParticleSystemTest, BouncesOffEachColliderKind) {
  for (const BounceCase& row : kBounceCases) {
    SCOPED_TRACE(row.name);
    colliders_.clear();
    if (row.sphere)
      SphereAt(glm::vec3(0), 0.1);
    else
      PlaneWith(row.plane_world, 1.0, 1.0);
    system_.restitution_.Set(row.restitution);
    Particle* particle = Spawn(row.position, row.velocity);
    system_.UpdateSimulation(0.0f, colliders_);
    ExpectVec3Near(particle->velocity, row.expected, 1e-5f);
    EXPECT_EQ(particle->position, row.position);
    EXPECT_TRUE(IsFinite(*particle));
  }
}

// The first plane turns (0, -2, 0) into (0, 2, 0); if the second tested the original velocity it
// would flip it back to -2.
TEST_F(ParticleSystemTest, LaterCollidersSeeTheBouncedVelocity) {
  PlaneWith(kFacingUp, 1.0, 1.0);
  PlaneWith(kFacingUp, 1.0, 1.0);
  Particle* particle = Spawn({0, 0.4f, 0}, {0, -2, 0});
  system_.UpdateSimulation(0.0f, colliders_);
  // Bounced by the first; the second sees it moving away.
  ExpectVec3Near(particle->velocity, {0, 2, 0}, 1e-6f);
}

// An object without a collider component and a null object come before the sphere; skipping them
// still lets the sphere bounce (0, -1, 0) to (0, 1, 0).
TEST_F(ParticleSystemTest, EntriesWithoutAColliderAreSkipped) {
  SceneObject plain("Plain");
  colliders_.emplace_back(&plain, kIdentity);
  colliders_.emplace_back(nullptr, kIdentity);
  SphereAt(glm::vec3(0), 0.1);
  Particle* particle = Spawn({0, 0.6f, 0}, {0, -1, 0});
  system_.UpdateSimulation(0.0f, colliders_);
  ExpectVec3Near(particle->velocity, {0, 1, 0}, 1e-6f);
}

TEST_F(ParticleSystemTest, StartStopAndReset) {
  system_.period_.Set(0.0);
  system_.StartSimulation();
  system_.UpdateSimulation(0.1f, {});
  system_.UpdateSimulation(0.1f, {});
  ASSERT_EQ(system_.GetParticles().size(), 2u);

  // While stopped, UpdateSimulation neither moves nor emits, and a direct EmitParticles adds
  // nothing.
  system_.StopSimulation();
  const glm::vec3 frozen = system_.GetParticles()[0]->position;
  system_.UpdateSimulation(0.1f, {});
  system_.EmitParticles();
  EXPECT_EQ(system_.GetParticles().size(), 2u);
  EXPECT_EQ(system_.GetParticles()[0]->position, frozen);

  system_.ResetSimulation();
  EXPECT_TRUE(system_.GetParticles().empty());
  EXPECT_FALSE(system_.IsSimulating());

  // StartSimulation after a stop begins afresh: the old particle is gone and the emitted count is
  // back at 0.
  system_.StartSimulation();
  system_.UpdateSimulation(0.1f, {});
  system_.StopSimulation();
  system_.StartSimulation();
  EXPECT_TRUE(system_.GetParticles().empty());
  EXPECT_EQ(system_.GetEmittedCount(), 0u);

  system_.UpdateSimulation(0.1f, {});
  system_.ResetSimulation();
  EXPECT_TRUE(system_.IsSimulating());
  EXPECT_TRUE(system_.GetParticles().empty());
}

// A cursor moved back gives a negative step: nothing moves and the next emission is not put off
// (a step of -9 s would otherwise keep the system from emitting for the next 9 s).
TEST_F(ParticleSystemTest, NegativeStepsAreNotApplied) {
  system_.StartSimulation();
  Particle* particle = Spawn({1, 2, 3}, {1, 0, -1});
  const double countdown = system_.GetCountdown();
  for (const float dt : {-0.5f, -9.0f, -1e-6f}) {
    SCOPED_TRACE(dt);
    system_.UpdateSimulation(dt, {});
    EXPECT_EQ(particle->position, glm::vec3(1, 2, 3));
    EXPECT_EQ(particle->velocity, glm::vec3(1, 0, -1));
    EXPECT_EQ(system_.GetCountdown(), countdown);
    EXPECT_EQ(system_.GetParticles().size(), 1u);
  }
  // The next forward steps emit on time (the period is 1 s).
  system_.UpdateSimulation(0.6f, {});
  // 0.6 s is short of the 1 s period and 1.2 s is past it, so emission on the second step shows
  // none of the negative steps was counted.
  EXPECT_EQ(system_.GetParticles().size(), 1u);
  system_.UpdateSimulation(0.6f, {});
  EXPECT_EQ(system_.GetParticles().size(), 2u);
}

TEST_F(ParticleSystemTest, DuplicateIsStoppedAndEmptyWithTheSameSettings) {
  Material material("Particles", nullptr);
  system_.material_.Set(&material);
  system_.period_.Set(0.25);
  system_.restitution_.Set(0.5);
  system_.StartSimulation();
  system_.EmitParticles();

  std::unique_ptr<Component> copy(system_.DuplicateComponent());
  auto* duplicate = dynamic_cast<ParticleSystem*>(copy.get());
  ASSERT_NE(duplicate, nullptr);
  // The copy takes the settings and the material pointer but starts stopped and empty, though the
  // original is running with a particle.
  EXPECT_FALSE(duplicate->IsSimulating());
  EXPECT_TRUE(duplicate->GetParticles().empty());
  EXPECT_EQ(duplicate->material_.Get(), &material);
  EXPECT_EQ(duplicate->period_.Get(), 0.25);
  EXPECT_EQ(duplicate->restitution_.Get(), 0.5);
  // With the duplicate destroyed and the original's material cleared, the material's deleted_ list
  // is empty, so neither leaves an entry behind.
  copy.reset();
  system_.material_.Set(nullptr);
  EXPECT_TRUE(material.deleted_.Empty());
}

// Nothing a user or a file can set makes a particle's state infinite or NaN.
TEST_F(ParticleSystemTest, StaysFiniteForInputsThatAreNot) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  // Period 0 so each step would emit; with an infinite translation, and then a NaN scale, no
  // particle is emitted rather than one at a non-finite position.
  system_.period_.Set(0.0);
  system_.UpdateModelMatrix(glm::translate(kIdentity, glm::vec3(inf, 0, 0)));
  system_.StartSimulation();
  system_.UpdateSimulation(0.1f, {});
  EXPECT_TRUE(system_.GetParticles().empty());
  system_.UpdateModelMatrix(glm::scale(kIdentity, glm::vec3(nan)));
  system_.UpdateSimulation(0.1f, {});
  EXPECT_TRUE(system_.GetParticles().empty());

  // A time step that is not finite is ignored altogether, the countdown included.
  system_.UpdateModelMatrix(kIdentity);
  system_.period_.Set(1.0);
  // Spawn sets the period to 1 and restarts, giving one finite particle to check the ignored steps
  // against.
  Particle* particle = Spawn({0, 0, 0}, {1, 0, 0});
  const double countdown = system_.GetCountdown();
  system_.UpdateSimulation(nan, {});
  system_.UpdateSimulation(inf, {});
  EXPECT_EQ(system_.GetCountdown(), countdown);
  EXPECT_EQ(particle->position, glm::vec3(0));

  // A step that would overflow leaves the particle where it was.
  particle->velocity = {3e38f, 0, 0};
  // 3e38 times 10 s exceeds the float maximum of about 3.4e38, so the move is refused: the
  // particle stays at the origin and its state stays finite.
  system_.UpdateSimulation(10.0f, {});
  EXPECT_TRUE(IsFinite(*particle));
  EXPECT_EQ(particle->position, glm::vec3(0));
}

}  // namespace
