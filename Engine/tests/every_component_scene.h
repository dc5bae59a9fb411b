/*
 * Builds a scene that holds one object for each component kind, with property values moved off
 * their defaults, for tests that read and write scene files. Each object is created through a
 * Scene helper, and then its component is fetched by type and edited. When the detail is
 * kValuesFlagsAndCurves, the same pass also sets curves from `curves`, locked and hidden flags,
 * and extra objects. Objects are created in the order the enum's comments list them.
 */
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

#include "properties/double_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/components/camera.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane.h"
#include "scene/components/plane_collider.h"
#include "scene/components/point_light.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/surface_of_revolution.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_manager_fixture.h"

// How much of a scene file an every-component scene exercises.
enum class EveryComponentDetail {
  // Values off their defaults only: the root holds "Ball", "Ring", "Lamp", "Sun", "Eye", "Pot",
  // "Floor", "Cone", "Can", "Vase", "Sparks", "Bumper" and "Ground", in that order.
  kValues,
  // Also locked and hidden properties, every curve form, a disabled hidden object, an object
  // "Bare" (after "Pot") with a mesh-less geometry and no material, a surface read from a file
  // and a child "Inner" under "Bumper".
  kValuesFlagsAndCurves,
};

// Adds one object per component kind to `scene`, its curves made by `curves`.
inline void AddEveryComponentKind(Scene& scene, TestCurveFactory& curves,
                                  EveryComponentDetail detail) {
  // `all` gates every extra that only kValuesFlagsAndCurves adds; with kValues those branches are
  // skipped and only plain values are set.
  const bool all = detail == EveryComponentDetail::kValuesFlagsAndCurves;
  AssetManager& assets = scene.GetAssetManager();

  SceneObject* ball = scene.CreateSphere("Ball");
  Transform* transform = ball->GetTransform();
  transform->translation_.Set(glm::vec3(1, 2, 3));
  if (all) {
    // The axes of one vector property get different treatments: X a two-key Bezier curve, Z a
    // one-key linear curve, Y only the hidden flag.
    transform->translation_.GetPropertyX()->curve_ =
        curves.Make(CurveType::Bezier, true, {0, 1}, {1, 4});
    transform->translation_.GetPropertyZ()->curve_ =
        curves.Make(CurveType::Linear, false, {0.5f}, {3});
    transform->translation_.GetPropertyY()->SetHidden(true);
  }
  transform->rotation_.Set(glm::vec3(10, 20, 30));
  // Here the flag is set on the whole vector, unlike the per-axis hidden flag on translation
  // above.
  if (all) transform->rotation_.SetLocked(true);
  transform->scale_.Set(glm::vec3(2, 2, 0.5f));
  if (all) transform->scale_.SetHidden(true);
  auto* sphere = ball->GetComponent<Sphere>(ComponentType::Geometry);
  sphere->roundness_.Set(0.25);
  if (all)
    sphere->roundness_.curve_ =
        curves.Make(CurveType::CatmullRom, false, {0, 2, 4}, {0.25f, 0.5f, 0});
  sphere->subdivisions_.Set(2);
  ball->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)
      ->material_.Set(assets.GetMaterial("Textured Material"));

  auto* ring = scene.CreateRing("Ring")->GetComponent<Ring>(ComponentType::Geometry);
  ring->subdivisions_.Set(4);
  ring->width_.Set(0.1);
  if (all) ring->width_.SetLocked(true);

  auto* point = scene.CreatePointLight("Lamp")->GetComponent<PointLight>(ComponentType::Light);
  point->diffuse_.Set(glm::vec4(1, 0.5f, 0, 1));
  if (all) {
    // The colour's channels are looked up by name, and the result is cast to DoubleProperty to
    // reach its curve_ field; only the green channel gets a curve.
    dynamic_cast<DoubleProperty*>(point->diffuse_.GetProperty("G"))->curve_ =
        curves.Make(CurveType::BSpline, false, {0, 1}, {0.5f, 1});
    point->specular_.SetHidden(true);
  }
  point->quad_atten_.Set(0.5);
  if (all) {
    // This one property is both locked and hidden, so the two flags occur together on a single
    // value.
    point->quad_atten_.SetLocked(true);
    point->quad_atten_.SetHidden(true);
    point->linear_atten_.curve_ = curves.Make(CurveType::Linear, true, {0, 3}, {0.07f, 0.2f});
  }
  point->const_atten_.Set(0.75);

  scene.CreateDirectionalLight("Sun")
      ->GetComponent<DirectionalLight>(ComponentType::Light)
      ->ambient_.Set(glm::vec4(0.2f, 0.4f, 0.6f, 1));

  auto* camera = scene.CreateCamera("Eye")->GetComponent<Camera>(ComponentType::Camera);
  camera->render_width_.Set(640);
  camera->render_height_.Set(480);
  camera->near_plane_.Set(0.5);
  camera->far_plane_.Set(50.0);
  camera->perspective_.Set(false);
  camera->fov_.Set(60.0);
  // The field of view animates from 60 at key 0 to 30 at key 1, while the camera stays
  // orthographic because perspective_ is false.
  if (all) camera->fov_.curve_ = curves.Make(CurveType::Linear, false, {0, 1}, {60, 30});
  camera->orthographic_width_.Set(9.0);

  // "Bare" is created right after "Pot", so it follows "Pot" among the root's children.
  scene.CreateMesh("Pot", "Teapot");
  if (all) {
    SceneObject* bare = scene.CreateSceneObject("Bare");
    // Only a plain Geometry is added, with no mesh, and the renderer's material is set to null,
    // giving the object with no mesh and no material.
    bare->AddComponent<Geometry>();
    bare->AddComponent<MeshRenderer>()->material_.Set(nullptr);
  }

  scene.CreatePlane("Floor")->GetComponent<Plane>(ComponentType::Geometry)->subdivisions_.Set(5);
  scene.CreateCone("Cone")->GetComponent<Cone>(ComponentType::Geometry)->subdivisions_.Set(1);
  scene.CreateCylinder("Can")->GetComponent<Cylinder>(ComponentType::Geometry)->subdivisions_.Set(2);
  auto* vase = scene.CreateSurfaceOfRevolution("Vase")
                   ->GetComponent<SurfaceOfRevolution>(ComponentType::Geometry);
  vase->quality_.Set(2);
  // The surface's curve is a file path, so the profile is read from that file.
  if (all) vase->curve_.Set(std::string("assets/vase.apts"));

  auto* particles = scene.CreateParticleSystem("Sparks")
                        ->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  particles->period_.Set(0.5);
  particles->restitution_.Set(1.5);
  if (all)
    particles->restitution_.curve_ = curves.Make(CurveType::Bezier, false, {0, 1}, {1.5f, 0.5f});

  SceneObject* bumper = scene.CreateSphereCollider("Bumper");
  bumper->GetComponent<SphereCollider>(ComponentType::Collider)->radius_.Set(2.0);
  if (all) {
    // Bumper is disabled and hidden before "Inner" is attached to it.
    bumper->SetEnabled(false);
    bumper->SetHidden(true);
  }
  auto* ground =
      scene.CreatePlaneCollider("Ground")->GetComponent<PlaneCollider>(ComponentType::Collider);
  ground->width_.Set(3.0);
  ground->height_.Set(4.0);
  // "Inner" is created last, like the others, and then given Bumper as its parent, which places it
  // under Bumper.
  if (all) scene.CreateSphereCollider("Inner")->SetParent(*bumper);
}
