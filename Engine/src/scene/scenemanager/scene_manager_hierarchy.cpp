// The "Hierarchy" section of a scene file: object records and the component writers and readers.

#include "scene/scenemanager/scene_manager.h"

#include "logger.h"
#include "properties/boolean_property.h"
#include "properties/choice_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/int_property.h"
#include "properties/range_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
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
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/property_record.h"
#include "scene/scenemanager/yaml_glm.h"

#include <yaml-cpp/yaml.h>

#include <cassert>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Light colours are stored with every component times this.
constexpr float kLightScale = 255.0f;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// --- Checking a record tree before anything is built -------------------------------------------

// A node met again among the last kCycleWindow records and "Children" maps above it makes the
// tree contain itself. Looking only that far keeps the check linear in the depth; a longer cycle
// still ends at the depth limit.
constexpr std::size_t kCycleWindow = 256;

bool OnPath(const std::vector<YAML::Node>& path, const YAML::Node& node) {
  const std::size_t first = path.size() > kCycleWindow ? path.size() - kCycleWindow : 0;
  for (std::size_t i = path.size(); i > first; --i) {
    if (path[i - 1].is(node)) return true;
  }
  return false;
}

// Walks the record tree of one object (depth `depth`, 1 under the root) with a stack of its own,
// so that deep trees cost no call depth. `path` holds the nodes above the record (the map that
// lists it, if any). Counts into `objects`.
void CheckTree(const std::string& name, const YAML::Node& record, std::size_t depth,
               std::vector<YAML::Node> path, std::size_t& objects) {
  // One entry per open "Children" map: the map's entries still to visit.
  struct Level {
    std::string owner;
    YAML::const_iterator next;
    YAML::const_iterator end;
  };
  std::vector<Level> levels;

  // Checks one record; opens its "Children", if any.
  const auto visit = [&](const std::string& object_name, const YAML::Node& object) {
    if (OnPath(path, object)) {
      throw std::runtime_error("Scene object " + Quoted(object_name) + " contains itself");
    }
    if (depth + levels.size() > SceneManager::kMaxObjectDepth) {
      throw std::runtime_error("Scene objects are nested deeper than " +
                               std::to_string(SceneManager::kMaxObjectDepth) + " levels");
    }
    if (++objects > SceneManager::kMaxObjectCount) {
      throw std::runtime_error("The scene file holds more than " +
                               std::to_string(SceneManager::kMaxObjectCount) + " objects");
    }
    if (object.IsNull()) return;
    if (!object.IsMap()) {
      throw std::runtime_error("The record of scene object " + Quoted(object_name) +
                               " is not a map");
    }
    const YAML::Node children = object["Children"];
    if (!children.IsDefined() || children.IsNull()) return;
    path.push_back(object);
    if (OnPath(path, children)) {
      throw std::runtime_error("Scene object " + Quoted(object_name) + " contains itself");
    }
    if (!children.IsMap()) {
      throw std::runtime_error("The children of " + Quoted(object_name) + " are not a map");
    }
    path.push_back(children);
    levels.push_back({object_name, children.begin(), children.end()});
  };

  visit(name, record);
  while (!levels.empty()) {
    Level& top = levels.back();
    if (top.next == top.end) {
      levels.pop_back();
      path.pop_back();
      path.pop_back();
      continue;
    }
    const auto entry = *top.next;
    ++top.next;
    visit(entry.first.as<std::string>(), entry.second);
  }
}

// The entries of the "Hierarchy" map, each checked as a tree of depth 1.
void CheckEntries(const YAML::Node& hierarchy, std::size_t& objects) {
  if (hierarchy.IsNull()) return;
  if (!hierarchy.IsMap()) {
    throw std::runtime_error("The children of " + Quoted("Hierarchy") + " are not a map");
  }
  for (const auto& entry : hierarchy) {
    CheckTree(entry.first.as<std::string>(), entry.second, 1, {hierarchy}, objects);
  }
}

// --- Property entries of a component record ----------------------------------------------------

// Reads the entry of `property` in a component record, if there is one: its "Value" through
// `apply`, then flags and curves.
template <typename Apply>
void ReadEntry(SceneManager& manager, const YAML::Node& record, Property& property,
               Apply apply) {
  const YAML::Node entry = record[property.GetName()];
  if (!entry.IsDefined()) return;
  const YAML::Node value = entry["Value"];
  if (value.IsDefined()) apply(value);
  manager.DeserializeBaseProperty(entry, property);
}

// A real, read in single precision.
void ReadReal(SceneManager& manager, const YAML::Node& record, Property& property) {
  ReadEntry(manager, record, property, [&](const YAML::Node& value) {
    property.Set(RequireFinite(property.GetName(), static_cast<double>(value.as<float>())));
  });
}

// An integer, or a choice's index.
void ReadInt(SceneManager& manager, const YAML::Node& record, Property& property) {
  ReadEntry(manager, record, property,
            [&](const YAML::Node& value) { property.Set(value.as<int>()); });
}

void ReadBool(SceneManager& manager, const YAML::Node& record, Property& property) {
  ReadEntry(manager, record, property,
            [&](const YAML::Node& value) { property.Set(value.as<bool>()); });
}

void ReadString(SceneManager& manager, const YAML::Node& record, Property& property) {
  ReadEntry(manager, record, property,
            [&](const YAML::Node& value) { property.Set(value.as<std::string>()); });
}

void ReadVec3(SceneManager& manager, const YAML::Node& record, Property& property) {
  ReadEntry(manager, record, property,
            [&](const YAML::Node& value) {
              property.Set(RequireFinite(property.GetName(), value.as<glm::vec3>()));
            });
}

void ReadLightColor(SceneManager& manager, const YAML::Node& record, Property& property) {
  ReadEntry(manager, record, property, [&](const YAML::Node& value) {
    property.Set(RequireFinite(property.GetName(), value.as<glm::vec4>()) / kLightScale);
  });
}

void ReadLight(SceneManager& manager, const YAML::Node& record, Light& light) {
  ReadLightColor(manager, record, light.diffuse_);
  ReadLightColor(manager, record, light.specular_);
  ReadLightColor(manager, record, light.ambient_);
}

// Adds a procedural shape whose settings `read` sets from its record: the mesh is built once,
// from all of them, before the shape joins the object.
template <typename Shape, typename Read>
void ReadShape(SceneObject& object, Read read) {
  auto shape = std::make_unique<Shape>(Geometry::MeshBuild::Held);
  read(*shape);
  shape->ReleaseMeshBuilds();
  object.AddComponent(shape.release());
}

// Writes a property with its own current value.
template <typename P>
void Write(YAML::Emitter& emitter, P& property) {
  SerializeProperty(emitter, &property, property.Get());
}

void WriteLight(YAML::Emitter& emitter, Light& light) {
  for (ColorProperty* colour : {&light.diffuse_, &light.specular_, &light.ambient_}) {
    SerializeProperty(emitter, colour, colour->Get() * kLightScale);
  }
}

// Writes an asset reference by the asset's name, only when it is set.
template <typename T>
void WriteReference(YAML::Emitter& emitter, ResourceProperty<T>& property) {
  if (property.Get() != nullptr) SerializeProperty(emitter, &property, property.Get()->GetName());
}

}  // namespace

void SceneManager::CheckHierarchy(const YAML::Node& hierarchy) {
  std::size_t objects = 0;
  CheckEntries(hierarchy, objects);
}

void SceneManager::SerializeSceneObject(YAML::Emitter& emitter, SceneObject& object) {
  if (object.IsInternal()) return;
  // One entry per object whose "Children" map is open: the children still to write.
  struct Level {
    std::vector<SceneObject*> children;
    std::size_t next;
  };
  std::vector<Level> levels;

  // The components write through emitter_; point it at this emitter for the call.
  YAML::Emitter* const saved = emitter_;
  emitter_ = &emitter;
  // Writes the object's record up to its children, and opens them when it has any.
  const auto open = [&](SceneObject& current) {
    const std::size_t depth = levels.size() + 1;
    if (depth > kMaxObjectDepth) {
      throw std::runtime_error("Scene objects are nested deeper than " +
                               std::to_string(kMaxObjectDepth) + " levels");
    }
    emitter << YAML::Key << current.GetName() << YAML::Value << YAML::BeginMap;
    if (!current.IsEnabled()) emitter << YAML::Key << "Enabled" << YAML::Value << false;
    if (current.IsHidden()) emitter << YAML::Key << "Hidden" << YAML::Value << true;
    emitter << YAML::Key << "Components" << YAML::Value << YAML::BeginMap;
    for (Component* component : current.GetComponents()) component->Serialize(*this);
    emitter << YAML::EndMap;

    std::vector<SceneObject*> children = current.GetChildren();
    if (children.empty()) {
      emitter << YAML::EndMap;
      return;
    }
    emitter << YAML::Key << "Children" << YAML::Value;
    // Block maps indent every level further, so that the text of a deep chain would grow with
    // the square of its depth; deep children are written in flow style, on one line.
    if (depth >= kBlockDepth) emitter << YAML::Flow;
    emitter << YAML::BeginMap;
    levels.push_back({std::move(children), 0});
  };

  try {
    open(object);
    while (!levels.empty()) {
      Level& top = levels.back();
      if (top.next == top.children.size()) {
        levels.pop_back();
        emitter << YAML::EndMap << YAML::EndMap;  // the "Children" map, then the record
        continue;
      }
      SceneObject* child = top.children[top.next++];
      if (!child->IsInternal()) open(*child);
    }
  } catch (...) {
    emitter_ = saved;
    throw;
  }
  emitter_ = saved;
}

void SceneManager::Serialize(Transform* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Transform" << YAML::Value << YAML::BeginMap;
  Write(out, component->translation_);
  Write(out, component->rotation_);
  Write(out, component->scale_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Geometry* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Geometry" << YAML::Value << YAML::BeginMap;
  WriteReference(out, component->mesh_property_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(MeshRenderer* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "MeshRenderer" << YAML::Value << YAML::BeginMap;
  WriteReference(out, component->material_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(PointLight* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "PointLight" << YAML::Value << YAML::BeginMap;
  WriteLight(out, *component);
  Write(out, component->quad_atten_);
  Write(out, component->linear_atten_);
  Write(out, component->const_atten_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(DirectionalLight* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "DirectionalLight" << YAML::Value << YAML::BeginMap;
  WriteLight(out, *component);
  out << YAML::EndMap;
}

void SceneManager::Serialize(SurfaceOfRevolution* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "SurfaceOfRevolution" << YAML::Value << YAML::BeginMap;
  Write(out, component->curve_);
  Write(out, component->quality_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Plane* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Plane" << YAML::Value << YAML::BeginMap;
  Write(out, component->subdivisions_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Sphere* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Sphere" << YAML::Value << YAML::BeginMap;
  Write(out, component->roundness_);
  Write(out, component->subdivisions_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Cylinder* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Cylinder" << YAML::Value << YAML::BeginMap;
  Write(out, component->subdivisions_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Cone* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Cone" << YAML::Value << YAML::BeginMap;
  Write(out, component->subdivisions_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Ring* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Ring" << YAML::Value << YAML::BeginMap;
  Write(out, component->subdivisions_);
  Write(out, component->width_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(Camera* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "Camera" << YAML::Value << YAML::BeginMap;
  Write(out, component->render_width_);
  Write(out, component->render_height_);
  Write(out, component->near_plane_);
  Write(out, component->far_plane_);
  Write(out, component->perspective_);
  Write(out, component->fov_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(ParticleSystem* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "ParticleSystem" << YAML::Value << YAML::BeginMap;
  WriteReference(out, component->material_);
  Write(out, component->period_);
  Write(out, component->restitution_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(SphereCollider* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "SphereCollider" << YAML::Value << YAML::BeginMap;
  Write(out, component->radius_);
  out << YAML::EndMap;
}

void SceneManager::Serialize(PlaneCollider* component) {
  assert(emitter_ != nullptr);
  YAML::Emitter& out = *emitter_;
  out << YAML::Key << "PlaneCollider" << YAML::Value << YAML::BeginMap;
  Write(out, component->width_);
  Write(out, component->height_);
  out << YAML::EndMap;
}

void SceneManager::Deserialize(const std::string& name, const YAML::Node& record, Scene& scene,
                               SceneObject& parent) {
  std::size_t objects = 0;
  CheckTree(name, record, 1, {}, objects);
  ReadObject(name, record, scene, parent);
}

void SceneManager::ReadObject(const std::string& name, const YAML::Node& record, Scene& scene,
                              SceneObject& parent) {
  // One entry per open "Children" map, so that deep trees cost no call depth.
  struct Level {
    YAML::const_iterator next;
    YAML::const_iterator end;
    SceneObject* parent;
  };
  std::vector<Level> levels;
  const auto read = [&](const std::string& object_name, const YAML::Node& object_record,
                        SceneObject& object_parent) {
    SceneObject* object = ReadObjectRecord(object_name, object_record, scene, object_parent);
    const YAML::Node children = object_record["Children"];
    if (children.IsDefined() && !children.IsNull()) {
      levels.push_back({children.begin(), children.end(), object});
    }
  };
  read(name, record, parent);
  while (!levels.empty()) {
    Level& top = levels.back();
    if (top.next == top.end) {
      levels.pop_back();
      continue;
    }
    const auto entry = *top.next;
    ++top.next;
    read(entry.first.as<std::string>(), entry.second, *top.parent);
  }
}

SceneObject* SceneManager::ReadObjectRecord(const std::string& name, const YAML::Node& record,
                                            Scene& scene, SceneObject& parent) {
  SceneObject* object = scene.CreateSceneObject(name);
  object->SetParent(parent);

  // Both setters notify only when the flag changes.
  const YAML::Node enabled = record["Enabled"];
  object->SetEnabled(enabled.IsDefined() ? enabled.as<bool>() : true);
  const YAML::Node hidden = record["Hidden"];
  object->SetHidden(hidden.IsDefined() ? hidden.as<bool>() : false);

  const YAML::Node components = record["Components"];
  if (components.IsDefined() && !components.IsNull()) {
    if (!components.IsMap()) throw YAML::BadConversion(components.Mark());
    for (const auto& entry : components) {
      ReadComponent(entry.first.as<std::string>(), entry.second, scene, *object);
    }
  }
  return object;
}

void SceneManager::ReadComponent(const std::string& key, const YAML::Node& record, Scene& scene,
                                 SceneObject& object) {
  AssetManager& assets = scene.GetAssetManager();
  switch (Component::StringToType(key)) {
    case ComponentType::Transform: {
      Transform* transform = object.GetTransform();
      ReadVec3(*this, record, transform->translation_);
      ReadVec3(*this, record, transform->rotation_);
      ReadVec3(*this, record, transform->scale_);
      break;
    }
    case ComponentType::Geometry: {
      auto* geometry = object.AddComponent<Geometry>();
      ReadEntry(*this, record, geometry->mesh_property_, [&](const YAML::Node& value) {
        geometry->mesh_property_.Set(assets.GetMesh(value.as<std::string>()));
      });
      break;
    }
    case ComponentType::MeshRenderer: {
      auto* renderer = object.AddComponent<MeshRenderer>();
      ReadEntry(*this, record, renderer->material_, [&](const YAML::Node& value) {
        renderer->material_.Set(assets.GetMaterial(value.as<std::string>()));
      });
      break;
    }
    case ComponentType::PointLight: {
      auto* light = object.AddComponent<PointLight>();
      ReadLight(*this, record, *light);
      ReadReal(*this, record, light->quad_atten_);
      ReadReal(*this, record, light->linear_atten_);
      ReadReal(*this, record, light->const_atten_);
      break;
    }
    case ComponentType::DirectionalLight: {
      ReadLight(*this, record, *object.AddComponent<DirectionalLight>());
      break;
    }
    case ComponentType::SurfaceOfRevolution: {
      auto* surface = object.AddComponent<SurfaceOfRevolution>();
      ReadString(*this, record, surface->curve_);
      ReadInt(*this, record, surface->quality_);
      break;
    }
    case ComponentType::Plane: {
      ReadShape<Plane>(object, [&](Plane& plane) {
        ReadInt(*this, record, plane.subdivisions_);
      });
      break;
    }
    case ComponentType::Sphere: {
      ReadShape<Sphere>(object, [&](Sphere& sphere) {
        ReadReal(*this, record, sphere.roundness_);
        ReadInt(*this, record, sphere.subdivisions_);
      });
      break;
    }
    case ComponentType::Cylinder: {
      ReadShape<Cylinder>(object, [&](Cylinder& cylinder) {
        ReadInt(*this, record, cylinder.subdivisions_);
      });
      break;
    }
    case ComponentType::Cone: {
      ReadShape<Cone>(object, [&](Cone& cone) { ReadInt(*this, record, cone.subdivisions_); });
      break;
    }
    case ComponentType::Ring: {
      ReadShape<Ring>(object, [&](Ring& ring) {
        ReadInt(*this, record, ring.subdivisions_);
        ReadReal(*this, record, ring.width_);
      });
      break;
    }
    case ComponentType::Camera: {
      auto* camera = object.AddComponent<Camera>();
      ReadInt(*this, record, camera->render_width_);
      ReadInt(*this, record, camera->render_height_);
      ReadReal(*this, record, camera->near_plane_);
      ReadReal(*this, record, camera->far_plane_);
      ReadBool(*this, record, camera->perspective_);
      ReadReal(*this, record, camera->fov_);
      break;
    }
    case ComponentType::ParticleSystem: {
      auto* particles = object.AddComponent<ParticleSystem>();
      ReadEntry(*this, record, particles->material_, [&](const YAML::Node& value) {
        particles->material_.Set(assets.GetMaterial(value.as<std::string>()));
      });
      ReadReal(*this, record, particles->period_);
      ReadReal(*this, record, particles->restitution_);
      break;
    }
    case ComponentType::SphereCollider: {
      ReadReal(*this, record, object.AddComponent<SphereCollider>()->radius_);
      break;
    }
    case ComponentType::PlaneCollider: {
      auto* collider = object.AddComponent<PlaneCollider>();
      ReadReal(*this, record, collider->width_);
      ReadReal(*this, record, collider->height_);
      break;
    }
    default:
      Debug::Log.WriteLine("Unsupported component type " + Quoted(key), Priority::Info);
      break;
  }
}
