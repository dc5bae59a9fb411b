#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "callback_set.h"
#include "resource/asset_manager.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"

class ShaderFactory;

// One open document: a named tree of scene objects under a root, the scene's assets, the
// navigation camera template, the animation settings and the per-frame lists the renderer and the
// playback read. The scene is the only place where objects are created, deleted, duplicated and
// re-parented.
//
// Ownership and invariants:
// - `scene_objects_` owns every object except the root, keyed by uid; every one of them has a
//   parent, and following parents always ends at `root_`, which has none.
// - The registries `light_sources_` and `particle_systems_` may keep uids of deleted objects
//   (uids are never reused); every use checks the uid against `scene_objects_` first.
// - `colliders_` and `lights_` are valid from one prepass to the next only.
// - Members are destroyed in reverse order: all objects (and their components, whose asset
//   references detach from living assets) go before the asset manager, the root last of them.
//
// Needs a current OpenGL context to be constructed (the asset manager compiles its programs) and
// the working directory set to the folder that holds "assets".
class Scene {
 public:
  using ObjectMatrices = std::vector<std::pair<SceneObject*, glm::mat4>>;

  Scene(std::string name, ShaderFactory& factory);
  ~Scene();

  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& GetName() const { return name_; }
  // Notifies name_changed_ every time, also with the current name.
  void SetName(const std::string& name);

  AssetManager& GetAssetManager() { return asset_manager_; }
  SceneCamera& GetSceneCamera() { return scene_camera_; }

  int32_t GetAnimationLength() const { return animation_length_; }
  void SetAnimationLength(int32_t seconds) { animation_length_ = seconds; }
  int32_t GetFPS() const { return fps_; }
  void SetFPS(int32_t fps) { fps_ = fps; }

  SceneObject* GetSceneRoot() const { return root_.get(); }
  // Null for a uid that is not in the scene; the root is never found this way.
  SceneObject* FindSceneObject(uint64_t uid) const;

  // The first object, in the stable iteration order of the objects, that carries a Camera;
  // disabled, hidden and internal objects count. Null when there is none.
  SceneObject* GetRenderCam() const;
  // Every such object, in the same order.
  std::vector<SceneObject*> GetRenderCams() const;

  // Lights with their world matrices, as of the latest RenderPrepass.
  ObjectMatrices GetLights() const { return lights_; }
  // Colliders with their world matrices, as of the latest UpdatePrepass.
  ObjectMatrices GetColliders() const { return colliders_; }

  // Registered objects by uid; entries may name deleted objects.
  const std::unordered_map<uint64_t, SceneObject*>& GetLightSources() const {
    return light_sources_;
  }
  const std::unordered_map<uint64_t, SceneObject*>& GetParticleSystems() const {
    return particle_systems_;
  }

  // A new object with a Transform, under the root. object_created_ fires before the object is
  // filed under its uid: a subscriber must not look it up.
  SceneObject* CreateSceneObject(const std::string& name);
  // Deletes the object and its non-internal descendants, deepest first; object_deleted_ fires
  // for each while it is still alive and already out of its parent's children. An internal
  // object is left alone; internal children of a deleted object that no subscriber moved are
  // moved to the root, so no object ever keeps a destroyed parent.
  void DeleteSceneObject(uint64_t uid);
  // A copy named "Copy of " + the name, under the root, with duplicated components and copies of
  // the non-internal children beneath it; a new object's flags.
  SceneObject* DuplicateSceneObject(uint64_t uid);
  // Moves the object under the new parent, keeping its world placement. Does nothing for an
  // object or a parent that is not in the scene, or when the new parent is the object itself or
  // one of its descendants.
  void ReparentSceneObject(uint64_t uid, uint64_t parent_uid);

  // Subscribed to every object's light_added_ and particle_system_added_.
  void RegisterLightSource(SceneObject& object);
  void RegisterParticleSystem(SceneObject& object);

  // Ready-made objects: each is created by CreateSceneObject (so object_created_ has fired before
  // the further components are added) and named as given. Shapes get a MeshRenderer with the
  // "Blinn-Phong Material".
  // A mesh that does not exist is logged and leaves the object's "Mesh" empty.
  SceneObject* CreateMesh(const std::string& name, const std::string& mesh_name);
  SceneObject* CreatePlane(const std::string& name);
  SceneObject* CreateSphere(const std::string& name);
  SceneObject* CreateCylinder(const std::string& name);
  SceneObject* CreateCone(const std::string& name);
  SceneObject* CreateRing(const std::string& name);
  SceneObject* CreateSurfaceOfRevolution(const std::string& name);
  // A Sphere as the particle shape and a ParticleSystem with the "Blinn-Phong Material".
  SceneObject* CreateParticleSystem(const std::string& name);
  SceneObject* CreatePointLight(const std::string& name);
  SceneObject* CreateDirectionalLight(const std::string& name);
  // Also notifies camera_created_.
  SceneObject* CreateCamera(const std::string& name);
  SceneObject* CreateSphereCollider(const std::string& name);
  SceneObject* CreatePlaneCollider(const std::string& name);
  // A head of mesh `mesh_name` and a "Cube" shaft, both with the default material, under a new
  // parent object, which is returned. Created in the order head, shaft, parent.
  SceneObject* CreateArrow(const std::string& name, const std::string& mesh_name);

  // Gives every particle system under enabled ancestors its world matrix and rebuilds the
  // collider list; run before Update.
  void UpdatePrepass();
  // Rebuilds the light list from the enabled part of the tree.
  void RenderPrepass();
  // Steps every particle system by dt, then evaluates the animated properties of every object at
  // `time` (seconds), object by object.
  void Update(float time, float dt);
  // Evaluates the animated properties of every object at `time`, as Update does, without a
  // simulation step: a scene shown at a time it was not played to.
  void Evaluate(float time);
  // Start, stop or reset every registered particle system.
  void Start();
  void Stop();
  void Reset();

  CallbackSet<std::string> name_changed_;
  CallbackSet<SceneObject&> camera_created_;
  CallbackSet<SceneObject&> object_created_;
  CallbackSet<SceneObject&> object_deleted_;
  // Offered to subscribers; no scene operation fires it.
  CallbackSet<SceneObject&> object_hide_toggled_;

 private:
  // Adds a MeshRenderer with the "Blinn-Phong Material" to a new shape object.
  void AddBlinnPhongRenderer(SceneObject& object);
  template <typename Shape>
  SceneObject* CreateShape(const std::string& name);
  // Visits the enabled part of the tree below `object`, whose parent's world matrix is `parent`.
  template <typename Visitor>
  void Visit(SceneObject& object, const glm::mat4& parent, Visitor& visitor);
  template <typename Operation>
  void ForEachParticleSystem(Operation operation);
  static void EvaluateObject(SceneObject& object, float time);

  std::string name_;
  AssetManager asset_manager_;
  std::unique_ptr<SceneObject> root_;
  std::unordered_map<uint64_t, std::unique_ptr<SceneObject>> scene_objects_;
  std::unordered_map<uint64_t, SceneObject*> light_sources_;
  std::unordered_map<uint64_t, SceneObject*> particle_systems_;
  SceneCamera scene_camera_;
  ObjectMatrices colliders_;
  ObjectMatrices lights_;
  int32_t animation_length_ = 0;
  int32_t fps_ = 0;
};
