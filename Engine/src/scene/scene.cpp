#include "scene/scene.h"

#include "logger.h"
#include "properties/animatable.h"
#include "properties/group_property.h"
#include "properties/property.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "scene/components/camera.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/light.h"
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

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace {

// Evaluates a property at `time` when it is animatable and its animate flag is set.
bool EvaluateIfAnimated(Property* property, float time) {
  Animatable* animatable = property->AsAnimatable();
  if (animatable == nullptr) return false;
  if (animatable->animate_) animatable->Evaluate(time);
  return true;
}

bool IsFinite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) return false;
    }
  }
  return true;
}

glm::mat4 WorldMatrix(const SceneObject& object) {
  return object.GetParentWorldMatrix() * object.GetTransform()->GetMatrix();
}

}  // namespace

Scene::Scene(std::string name, ShaderFactory& factory)
    : name_(std::move(name)), asset_manager_(factory), root_(new SceneObject("Root")) {
  scene_objects_.max_load_factor(1.0f);
}

Scene::~Scene() = default;

void Scene::SetName(const std::string& name) {
  name_ = name;
  name_changed_.Invoke(name_);
}

SceneObject* Scene::FindSceneObject(uint64_t uid) const {
  auto it = scene_objects_.find(uid);
  return it == scene_objects_.end() ? nullptr : it->second.get();
}

SceneObject* Scene::GetRenderCam() const {
  for (const auto& kv : scene_objects_)
    if (kv.second->GetComponent<Camera>(ComponentType::Camera) != nullptr) return kv.second.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::GetRenderCams() const {
  std::vector<SceneObject*> cameras;
  for (const auto& kv : scene_objects_)
    if (kv.second->GetComponent<Camera>(ComponentType::Camera) != nullptr)
      cameras.push_back(kv.second.get());
  return cameras;
}

SceneObject* Scene::CreateSceneObject(const std::string& name) {
  std::unique_ptr<SceneObject> object(new SceneObject(name));
  object->light_added_.Add(this, &Scene::RegisterLightSource);
  object->particle_system_added_.Add(this, &Scene::RegisterParticleSystem);
  const uint64_t uid = object->GetUID();
  assert(scene_objects_.count(uid) == 0);
  object->SetParent(*root_);
  object_created_.Invoke(*object);
  SceneObject* created = object.get();
  scene_objects_.emplace(uid, std::move(object));
  return created;
}

void Scene::DeleteSceneObject(uint64_t uid) {
  assert(scene_objects_.count(uid) > 0);
  SceneObject* first = scene_objects_.at(uid).get();
  if (first->IsInternal()) return;

  // Depth first on an explicit stack, so that a chain of any depth the reader accepts deletes
  // on a small stack. Each level keeps the uids its object had when the walk reached it;
  // subscribers of earlier deletions may move or delete other objects, so each child is looked
  // up again before it goes, and only one still under the object goes with it.
  struct Level {
    uint64_t uid;
    SceneObject* object;
    std::vector<uint64_t> children;
    std::size_t next;
  };
  const auto child_uids = [](const SceneObject& object) {
    std::vector<uint64_t> uids;
    uids.reserve(object.Children().size());
    for (const SceneObject* child : object.Children()) uids.push_back(child->GetUID());
    return uids;
  };
  std::vector<Level> levels;
  levels.push_back({uid, first, child_uids(*first), 0});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.children.size()) {
      const uint64_t child_uid = level.children[level.next++];
      SceneObject* child = FindSceneObject(child_uid);
      if (child == nullptr || child->GetParent() != level.object || child->IsInternal()) continue;
      std::vector<uint64_t> grandchildren = child_uids(*child);
      levels.push_back({child_uid, child, std::move(grandchildren), 0});  // `level` is stale now
      continue;
    }

    const uint64_t object_uid = level.uid;
    SceneObject* object = level.object;
    levels.pop_back();
    // A subscriber may have deleted the object itself meanwhile.
    if (FindSceneObject(object_uid) != object) continue;
    light_sources_.erase(object_uid);
    if (SceneObject* parent = object->GetParent()) parent->DetachChild(object_uid);
    object_deleted_.Invoke(*object);

    // Internal children nobody moved would be left with a destroyed parent.
    for (SceneObject* child : object->GetChildren()) child->SetParent(*root_);
    scene_objects_.erase(object_uid);
  }
}

SceneObject* Scene::DuplicateSceneObject(uint64_t uid) {
  assert(scene_objects_.count(uid) > 0);
  SceneObject* original = scene_objects_.at(uid).get();
  assert(!original->IsInternal());

  // Copies are made in pre-order, each parent before its children, and each copy joins its
  // parent's copy once its own subtree is complete: the order of notices of a recursive walk,
  // on an explicit stack so that depth costs no stack.
  struct Level {
    SceneObject* copy;
    std::vector<SceneObject*> children;  // the original's, as the walk reached it
    std::size_t next;
  };
  const auto copy_of = [this](const SceneObject& object) {
    SceneObject* copy = CreateSceneObject("Copy of " + object.GetName());
    copy->RemoveComponent(ComponentType::Transform);
    for (Component* component : object.GetComponents())
      copy->AddComponent(component->DuplicateComponent());
    return copy;
  };
  SceneObject* top = copy_of(*original);
  std::vector<Level> levels;
  levels.push_back({top, original->GetChildren(), 0});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.children.size()) {
      SceneObject* child = level.children[level.next++];
      if (child->IsInternal()) continue;
      SceneObject* child_copy = copy_of(*child);
      levels.push_back({child_copy, child->GetChildren(), 0});  // `level` is stale now
      continue;
    }
    SceneObject* copy = level.copy;
    levels.pop_back();
    if (!levels.empty()) copy->SetParent(*levels.back().copy);
  }
  return top;
}

void Scene::ReparentSceneObject(uint64_t uid, uint64_t parent_uid) {
  SceneObject* object = FindSceneObject(uid);
  if (object == nullptr) return;
  const glm::mat4 world = WorldMatrix(*object);

  SceneObject* parent = root_.get();
  glm::mat4 local = world;
  if (parent_uid != root_->GetUID()) {
    parent = FindSceneObject(parent_uid);
    if (parent == nullptr) return;
    for (SceneObject* p = parent; p != nullptr; p = p->GetParent())
      if (p == object) return;
    local = glm::inverse(WorldMatrix(*parent)) * world;
  }

  object->SetParent(*parent);
  // A parent scaled to nothing on some axis has no inverse: no local placement gives the old
  // world one, and the transform keeps its values rather than take non-finite ones.
  if (!IsFinite(local) || !object->GetTransform()->SetFromMatrix(local)) {
    Debug::Log.WriteLine("\"" + object->GetName() + "\" keeps its local Translation, Rotation and "
                             "Scale under \"" + parent->GetName() +
                             "\": its world placement cannot be kept there",
                         Priority::Warning);
  }
}

void Scene::RegisterLightSource(SceneObject& object) { light_sources_[object.GetUID()] = &object; }

void Scene::RegisterParticleSystem(SceneObject& object) {
  particle_systems_[object.GetUID()] = &object;
}

void Scene::AddBlinnPhongRenderer(SceneObject& object) {
  auto* renderer = object.AddComponent<MeshRenderer>();
  Material* material = asset_manager_.GetShapeMaterial();
  assert(material != nullptr);
  renderer->material_.Set(material);
}

template <typename Shape>
SceneObject* Scene::CreateShape(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<Shape>();
  AddBlinnPhongRenderer(*object);
  return object;
}

SceneObject* Scene::CreateMesh(const std::string& name, const std::string& mesh_name) {
  SceneObject* object = CreateSceneObject(name);
  auto* geometry = object->AddComponent<Geometry>();
  auto* renderer = object->AddComponent<MeshRenderer>();
  // The user can unload built-in meshes and a built-in file can be missing: the object is still
  // made, without a mesh.
  Mesh* mesh = asset_manager_.GetMesh(mesh_name);
  if (mesh != nullptr)
    geometry->mesh_property_.Set(mesh);
  else
    Debug::Log.WriteLine("Mesh \"" + mesh_name + "\" not found: \"" + name +
                             "\" was created without a mesh",
                         Priority::Error);
  Material* material = asset_manager_.GetShapeMaterial();
  assert(material != nullptr);
  renderer->material_.Set(material);
  return object;
}

SceneObject* Scene::CreatePlane(const std::string& name) { return CreateShape<Plane>(name); }
SceneObject* Scene::CreateSphere(const std::string& name) { return CreateShape<Sphere>(name); }
SceneObject* Scene::CreateCylinder(const std::string& name) { return CreateShape<Cylinder>(name); }
SceneObject* Scene::CreateCone(const std::string& name) { return CreateShape<Cone>(name); }
SceneObject* Scene::CreateRing(const std::string& name) { return CreateShape<Ring>(name); }

SceneObject* Scene::CreateSurfaceOfRevolution(const std::string& name) {
  return CreateShape<SurfaceOfRevolution>(name);
}

SceneObject* Scene::CreateParticleSystem(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<Sphere>();
  auto* particles = object->AddComponent<ParticleSystem>();
  Material* material = asset_manager_.GetShapeMaterial();
  assert(material != nullptr);
  particles->material_.Set(material);
  return object;
}

SceneObject* Scene::CreatePointLight(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<PointLight>();
  return object;
}

SceneObject* Scene::CreateDirectionalLight(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<DirectionalLight>();
  return object;
}

SceneObject* Scene::CreateCamera(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<Camera>();
  camera_created_.Invoke(*object);
  return object;
}

SceneObject* Scene::CreateSphereCollider(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<SphereCollider>();
  return object;
}

SceneObject* Scene::CreatePlaneCollider(const std::string& name) {
  SceneObject* object = CreateSceneObject(name);
  object->AddComponent<PlaneCollider>();
  return object;
}

SceneObject* Scene::CreateArrow(const std::string& name, const std::string& mesh_name) {
  SceneObject* head = CreateMesh(name + " Arrowhead", mesh_name);
  head->GetTransform()->scale_.Set(glm::vec3(0.07f, 0.07f, 0.07f));
  head->GetTransform()->translation_.Set(glm::vec3(0.0f, 0.3f, 0.0f));

  SceneObject* shaft = CreateMesh(name + " Arrowshaft", "Cube");
  shaft->GetTransform()->scale_.Set(glm::vec3(0.01f, 0.28f, 0.01f));
  shaft->GetTransform()->translation_.Set(glm::vec3(0.0f, 0.14f, 0.0f));

  SceneObject* parent = CreateSceneObject(name);
  head->SetParent(*parent);
  shaft->SetParent(*parent);

  Material* material = asset_manager_.GetDefaultMaterial();
  for (SceneObject* piece : {head, shaft})
    piece->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(material);
  return parent;
}

template <typename Visitor>
void Scene::Visit(SceneObject& object, const glm::mat4& parent, Visitor& visitor) {
  const glm::mat4 world = parent * object.GetTransform()->GetMatrix();
  visitor(object, world);
  for (SceneObject* child : object.Children())
    if (child->IsEnabled()) Visit(*child, world, visitor);
}

void Scene::UpdatePrepass() {
  colliders_.clear();
  auto visitor = [this](SceneObject& object, const glm::mat4& world) {
    if (auto* particles = object.GetComponent<ParticleSystem>(ComponentType::ParticleSystem))
      particles->UpdateModelMatrix(world);
    if (object.GetComponent<SphereCollider>(ComponentType::Collider) != nullptr ||
        object.GetComponent<PlaneCollider>(ComponentType::Collider) != nullptr)
      colliders_.emplace_back(&object, world);
  };
  Visit(*root_, glm::mat4(1.0f), visitor);
}

void Scene::RenderPrepass() {
  // Every object that ever carried a light is registered, so the list is made from the registry
  // rather than by walking the whole tree on every frame. An object is in the walk's list when it
  // and each of its ancestors below the root are enabled; the walk meets objects in pre-order
  // with children by ascending uid, which is the lexicographic order of their uid paths.
  lights_.clear();
  struct Found {
    std::size_t begin, end;  // the object's path in `chain`, root's child first
  };
  std::vector<SceneObject*> chain;
  std::vector<Found> found;
  for (const auto& kv : light_sources_) {
    SceneObject* object = FindSceneObject(kv.first);
    if (object == nullptr || object->GetComponent<Light>(ComponentType::Light) == nullptr) continue;
    const std::size_t begin = chain.size();
    SceneObject* step = object;
    for (; step != nullptr && step != root_.get(); step = step->GetParent()) {
      if (!step->IsEnabled()) break;
      chain.push_back(step);
    }
    if (step != root_.get()) {  // in a disabled subtree
      chain.resize(begin);
      continue;
    }
    std::reverse(chain.begin() + static_cast<std::ptrdiff_t>(begin), chain.end());
    found.push_back({begin, chain.size()});
  }
  const auto uid_before = [](const SceneObject* a, const SceneObject* b) {
    return a->GetUID() < b->GetUID();
  };
  std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
    return std::lexicographical_compare(chain.begin() + a.begin, chain.begin() + a.end,
                                        chain.begin() + b.begin, chain.begin() + b.end,
                                        uid_before);
  });
  lights_.reserve(found.size());
  for (const Found& entry : found) {
    // Multiplied root first, as the walk does, so the matrices are the same to the bit.
    glm::mat4 world = root_->GetTransform()->GetMatrix();
    for (std::size_t i = entry.begin; i < entry.end; ++i) {
      world = world * chain[i]->GetTransform()->GetMatrix();
    }
    lights_.emplace_back(chain[entry.end - 1], world);
  }
}

void Scene::Update(float time, float dt) {
  for (const auto& kv : scene_objects_) {
    SceneObject& object = *kv.second;
    if (auto* particles = object.GetComponent<ParticleSystem>(ComponentType::ParticleSystem))
      particles->UpdateSimulation(dt, colliders_);
    EvaluateObject(object, time);
  }
}

void Scene::Evaluate(float time) {
  for (const auto& kv : scene_objects_) EvaluateObject(*kv.second, time);
}

void Scene::EvaluateObject(SceneObject& object, float time) {
  // Slots and children are read afresh at every step, since a listener of an evaluated value
  // may change them; a component's own property list never changes.
  for (std::size_t slot = 0; slot < object.components_.size(); ++slot) {
    Component* component = object.components_[slot];
    if (component == nullptr) continue;
    for (Property* property : component->GetProperties()) {
      if (property == nullptr || EvaluateIfAnimated(property, time)) continue;
      GroupProperty* group = property->AsGroup();
      if (group == nullptr) continue;
      for (std::size_t i = 0; i < group->GetProperties().size(); ++i) {
        if (Property* child = group->GetProperties()[i]) EvaluateIfAnimated(child, time);
      }
    }
  }
}

template <typename Operation>
void Scene::ForEachParticleSystem(Operation operation) {
  for (const auto& kv : particle_systems_) {
    SceneObject* object = FindSceneObject(kv.first);
    if (object == nullptr) continue;
    if (auto* particles = object->GetComponent<ParticleSystem>(ComponentType::ParticleSystem))
      operation(*particles);
  }
}

void Scene::Start() {
  ForEachParticleSystem([](ParticleSystem& particles) { particles.StartSimulation(); });
}

void Scene::Stop() {
  ForEachParticleSystem([](ParticleSystem& particles) { particles.StopSimulation(); });
}

void Scene::Reset() {
  ForEachParticleSystem([](ParticleSystem& particles) { particles.ResetSimulation(); });
}
