// The "Hierarchy" section of a scene file: object records and the component writers and readers.

#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/scene_manager.h"

#include "curve_sampler.h"
#include "logger.h"
#include "properties/animatable.h"
#include "properties/boolean_property.h"
#include "properties/choice_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/int_property.h"
#include "properties/range_property.h"
#include "properties/resource_property_base.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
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
#include "scene/scenemanager/scene_file_count.h"
#include "scene/scenemanager/yaml_entry.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene/scenemanager/yaml_glm.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_number.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cassert>
#include <memory>
#include <optional>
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

bool OnPath(const std::vector<YamlNode>& path, const YamlNode& node) {
  const std::size_t first = path.size() > kCycleWindow ? path.size() - kCycleWindow : 0;
  for (std::size_t i = path.size(); i > first; --i) {
    if (path[i - 1].is(node)) return true;
  }
  return false;
}

// What the records of one file have cost to read so far; every count grows each time its node
// is reached, however many aliases lead there.
struct Budget {
  std::size_t objects = 0;
  std::size_t components = 0;
  std::size_t properties = 0;
  std::size_t nodes = 0;
};

[[noreturn]] void ThrowPastCap(std::size_t cap, const char* what) {
  throw std::runtime_error("The scene file holds more than " + std::to_string(cap) + " " + what);
}

// Charges the record of one object, as reading it will visit it: the entries of the record, its
// components and the entries of their records.
void ChargeRecord(const YamlNode& object, Budget& budget) {
  budget.nodes += 1 + object.size();
  const YamlNode components = object["Components"];
  if (components.IsDefined() && components.IsMap()) {
    budget.components += components.size();
    budget.nodes += components.size();
    if (budget.components > SceneManager::kMaxComponentCount) {
      ThrowPastCap(SceneManager::kMaxComponentCount, "components");
    }
    for (const YamlNode::Entry& component : components) {
      if (!component.second.IsMap()) continue;
      budget.properties += component.second.size();
      budget.nodes += component.second.size();
    }
    if (budget.properties > SceneManager::kMaxPropertyCount) {
      ThrowPastCap(SceneManager::kMaxPropertyCount, "component entries");
    }
  }
  if (budget.nodes > SceneManager::kMaxRecordNodeCount) {
    ThrowPastCap(SceneManager::kMaxRecordNodeCount, "nodes in its object records");
  }
}

// Walks the record tree of one object (depth `depth`, 1 under the root) with a stack of its own,
// so that deep trees cost no call depth. `path` holds the nodes above the record (the map that
// lists it, if any). Charges into `budget`.
void CheckTree(const std::string& name, const YamlNode& record, std::size_t depth,
               std::vector<YamlNode> path, Budget& budget) {
  // One entry per open "Children" map: the map's entries still to visit.
  struct Level {
    std::string owner;
    YamlNode::Iterator next;
    YamlNode::Iterator end;
  };
  std::vector<Level> levels;

  // Checks one record; opens its "Children", if any.
  const auto visit = [&](const std::string& object_name, const YamlNode& object) {
    if (OnPath(path, object)) {
      throw std::runtime_error("Scene object " + Quoted(object_name) + " contains itself");
    }
    if (depth + levels.size() > SceneManager::kMaxObjectDepth) {
      throw std::runtime_error("Scene objects are nested deeper than " +
                               std::to_string(SceneManager::kMaxObjectDepth) + " levels");
    }
    if (++budget.objects > SceneManager::kMaxObjectCount) {
      ThrowPastCap(SceneManager::kMaxObjectCount, "objects");
    }
    if (object.IsNull()) return;
    if (!object.IsMap()) {
      throw std::runtime_error("The record of scene object " + Quoted(object_name) +
                               " is not a map");
    }
    ChargeRecord(object, budget);
    const std::optional<YamlNode> children = YamlEntry::Find(object, "Children");
    if (!children || children->IsNull()) return;
    path.push_back(object);
    if (OnPath(path, *children)) {
      throw std::runtime_error("Scene object " + Quoted(object_name) + " contains itself");
    }
    if (!children->IsMap()) {
      throw std::runtime_error("The children of " + Quoted(object_name) + " are not a map");
    }
    path.push_back(*children);
    levels.push_back({object_name, children->begin(), children->end()});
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
void CheckEntries(const YamlNode& hierarchy, Budget& budget) {
  if (hierarchy.IsNull()) return;
  if (!hierarchy.IsMap()) {
    throw std::runtime_error("The children of " + Quoted("Hierarchy") + " are not a map");
  }
  for (const auto& entry : hierarchy) {
    CheckTree(entry.first.as<std::string>(), entry.second, 1, {hierarchy}, budget);
  }
}

// --- Property entries of a component record ----------------------------------------------------

// Reads the entry of `property` in a component record, if there is one: its "Value" through
// `apply`, then flags and curves.
template <typename Apply>
void ReadEntry(SceneManager& manager, const YamlNode& record, Property& property,
               Apply apply) {
  const std::optional<YamlNode> entry = YamlEntry::Find(record, property.GetName());
  if (!entry) return;
  bool others = true;
  if (const std::optional<YamlNode> value = YamlEntry::FindAlone(*entry, "Value", others)) {
    apply(*value);
  }
  // An entry of nothing but its value holds no flags and no curves.
  if (others) manager.DeserializeBaseProperty(*entry, property);
}

// --- Which properties a component record holds ------------------------------------------------

// One property of a component record and how its value is stored.
struct RecordEntry {
  Property* property;
  // A light colour: stored with every component times kLightScale.
  bool light_scaled;
};

// The properties of a component's record in the order they are written and read: the
// component's own property list, less the exceptions kept here. A file written by earlier
// versions has this order, so every change to it must keep the files as they are.
std::vector<RecordEntry> RecordEntries(Component& component) {
  std::vector<Property*> properties = component.GetProperties();
  const auto drop = [&](const Property* property) {
    properties.erase(std::remove(properties.begin(), properties.end(), property),
                     properties.end());
  };
  const ComponentType type = component.GetType();
  // The shapes store their parameters only, never the mesh they generate.
  if (type != ComponentType::Geometry && component.GetCategory() == ComponentType::Geometry) {
    drop(&static_cast<Geometry&>(component).mesh_property_);
  }
  // The orthographic view width is not stored; a loaded camera has a new camera's.
  if (type == ComponentType::Camera) drop(&static_cast<Camera&>(component).orthographic_width_);
  // A sphere's record holds "Roundness" before "Subdivisions", its list the other way round.
  if (type == ComponentType::Sphere) {
    auto& sphere = static_cast<Sphere&>(component);
    drop(&sphere.roundness_);
    properties.insert(std::find(properties.begin(), properties.end(), &sphere.subdivisions_),
                      &sphere.roundness_);
  }
  const bool light = component.GetCategory() == ComponentType::Light;

  std::vector<RecordEntry> entries;
  entries.reserve(properties.size());
  for (Property* property : properties) {
    entries.push_back({property, light && dynamic_cast<ColorProperty*>(property) != nullptr});
  }
  return entries;
}

// --- Property entries of a component record, by the property's kind ----------------------------

[[noreturn]] void ThrowNoKind(const Property& property) {
  throw std::logic_error("The property " + Quoted(property.GetName()) +
                         " has no kind that a component record stores");
}

// Sets a reference to what the look-up of `wanted` found; when that is not the asset named so
// (a stand-in, or nothing), the property keeps the name, so that saving writes it back.
template <typename T>
void SetReference(ResourceProperty<T>& property, T* found, const std::string& wanted) {
  property.Set(found);
  if (found == nullptr || found->GetName() != wanted) property.SetMissingName(wanted);
}

// A real, as YamlNumber::ReadReal reads it; an integer or a choice's index; a boolean; a path; a
// vector; a colour (a light's divided by kLightScale); an asset reference, by the asset's name.
void ReadValue(const RecordEntry& entry, AssetManager& assets, const YamlNode& value) {
  Property& property = *entry.property;
  const std::string& name = property.GetName();
  if (dynamic_cast<DoubleProperty*>(&property) != nullptr ||
      dynamic_cast<RangeProperty*>(&property) != nullptr) {
    property.Set(RequireFinite(name, YamlNumber::ReadReal(value)));
  } else if (dynamic_cast<IntProperty*>(&property) != nullptr ||
             dynamic_cast<ChoiceProperty*>(&property) != nullptr) {
    property.Set(YamlNumber::Read<int>(value));
  } else if (dynamic_cast<BooleanProperty*>(&property) != nullptr) {
    property.Set(value.as<bool>());
  } else if (dynamic_cast<FileProperty*>(&property) != nullptr) {
    // A file is named as textures and meshes are (AssetPath).
    property.Set(assets.ResolvePath(value.as<std::string>()));
  } else if (dynamic_cast<Vec3Property*>(&property) != nullptr) {
    property.Set(RequireFinite(name, value.as<glm::vec3>()));
  } else if (dynamic_cast<ColorProperty*>(&property) != nullptr) {
    glm::vec4 colour = RequireFinite(name, value.as<glm::vec4>());
    if (entry.light_scaled) {
      for (int i = 0; i < 4; ++i) {
        colour[i] = UnscaledComponent(YamlNumber::ReadReal(value[i]), kLightScale);
      }
    }
    property.Set(colour);
  } else if (auto* mesh = dynamic_cast<ResourceProperty<Mesh>*>(&property)) {
    SetReference(*mesh, assets.GetMesh(value.as<std::string>()), value.as<std::string>());
  } else if (auto* material = dynamic_cast<ResourceProperty<Material>*>(&property)) {
    SetReference(*material, assets.GetMaterial(value.as<std::string>()), value.as<std::string>());
  } else {
    ThrowNoKind(property);
  }
}

// Writes the record of one property with its current value; an asset reference only when set; a
// file's path as a scene file in `folder` names it (AssetPath::ForSceneFile). Returns whether it
// wrote one.
bool WriteValue(SceneEmitter& out, const RecordEntry& entry, YamlEscapes* escapes,
                const std::string& folder) {
  Property* property = entry.property;
  if (auto* real = dynamic_cast<DoubleProperty*>(property)) {
    SerializeProperty(out, property, real->Get());
  } else if (auto* range = dynamic_cast<RangeProperty*>(property)) {
    SerializeProperty(out, property, range->Get());
  } else if (auto* integer = dynamic_cast<IntProperty*>(property)) {
    SerializeProperty(out, property, integer->Get());
  } else if (auto* choice = dynamic_cast<ChoiceProperty*>(property)) {
    SerializeProperty(out, property, choice->Get());
  } else if (auto* boolean = dynamic_cast<BooleanProperty*>(property)) {
    SerializeProperty(out, property, boolean->Get());
  } else if (auto* file = dynamic_cast<FileProperty*>(property)) {
    SerializeProperty(out, property,
                      YamlEscapes::Of(escapes, AssetPath::ForSceneFile(file->Get(), folder),
                                      "the file path of the property", property->GetName()));
  } else if (auto* vector = dynamic_cast<Vec3Property*>(property)) {
    SerializeProperty(out, property, vector->Get());
  } else if (auto* colour = dynamic_cast<ColorProperty*>(property)) {
    if (entry.light_scaled) {
      SerializeProperty(out, property, ScaledColour{colour->Get(), kLightScale});
    } else {
      SerializeProperty(out, property, colour->Get());
    }
  } else if (auto* reference = dynamic_cast<ResourcePropertyBase*>(property)) {
    // A name the file gave an asset that the scene lacks is written back.
    if (!reference->GetMissingName().empty()) {
      SerializeProperty(out, property,
                        YamlEscapes::Of(escapes, reference->GetMissingName(),
                                        "the asset name of the property", property->GetName()));
    } else if (reference->GetAsset() != nullptr) {
      SerializeProperty(out, property,
                        YamlEscapes::Of(escapes, reference->GetAsset()->GetName(),
                                        "the asset name of the property", property->GetName()));
    } else {
      return false;
    }
  } else {
    ThrowNoKind(*property);
  }
  return true;
}

// Counts the curves that the record of `property` holds, and their keyframes: one curve for each
// part (a vector's X, Y, Z, a colour's R, G, B, A, or the property itself) whose curve has a
// keyframe, as the record's writer writes them and its reader makes them.
void CountCurves(Property* property, SceneFileCount& count) {
  std::vector<Property*> parts = {property};
  if (auto* vector = dynamic_cast<Vec3Property*>(property)) {
    parts = vector->GetProperties();
  } else if (auto* colour = dynamic_cast<ColorProperty*>(property)) {
    parts = colour->GetProperties();
  }
  for (Property* part : parts) {
    auto* animatable = dynamic_cast<Animatable*>(part);
    if (animatable == nullptr || animatable->curve_ == nullptr) continue;
    const std::size_t keyframes = animatable->curve_->GetKeyframeCount();
    if (keyframes == 0) continue;
    ++count.curves;
    count.keyframes += keyframes;
  }
}

// Writes a component under `key` with the properties of its record, counting what it wrote; the
// paths of its files as a scene file in `folder` names them (only components that hold a file
// need it).
void WriteRecord(SceneEmitter& out, const char* key, Component& component,
                 SceneFileCount& count, YamlEscapes* escapes,
                 const std::string& folder = std::string()) {
  ++count.components;
  ++count.record_nodes;
  out << YAML::Key << key << YAML::Value << YAML::BeginMap;
  for (const RecordEntry& entry : RecordEntries(component)) {
    if (!WriteValue(out, entry, escapes, folder)) continue;
    ++count.properties;
    ++count.record_nodes;
    CountCurves(entry.property, count);
  }
  out << YAML::EndMap;
}

}  // namespace

void SceneManager::CheckHierarchy(const YamlNode& hierarchy) {
  Budget budget;
  CheckEntries(hierarchy, budget);
}

void SceneManager::SerializeSceneObject(SceneEmitter& emitter, SceneObject& object) {
  if (object.IsInternal()) return;
  // One entry per object whose "Children" map is open: the children still to write.
  struct Level {
    std::vector<SceneObject*> children;
    std::size_t next;
  };
  std::vector<Level> levels;

  // The components write through emitter_; point it at this emitter for the call.
  SceneEmitter* const saved = emitter_;
  emitter_ = &emitter;
  // Writes the object's record up to its children, and opens them when it has any.
  const auto open = [&](SceneObject& current) {
    const std::size_t depth = levels.size() + 1;
    if (depth > kMaxObjectDepth) {
      throw std::runtime_error("Scene objects are nested deeper than " +
                               std::to_string(kMaxObjectDepth) + " levels");
    }
    emitter << YAML::Key
            << YamlEscapes::Of(escapes_, current.GetName(), "the name of the object",
                               current.GetName())
            << YAML::Value << YAML::BeginMap;
    if (!current.IsEnabled()) emitter << YAML::Key << "Enabled" << YAML::Value << false;
    if (current.IsHidden()) emitter << YAML::Key << "Hidden" << YAML::Value << true;
    emitter << YAML::Key << "Components" << YAML::Value << YAML::BeginMap;
    try {
      for (Component* component : current.GetComponents()) component->Serialize(*this);
    } catch (const UnwritableNumber& error) {
      throw std::runtime_error(error.For("the object", current.GetName()));
    }
    emitter << YAML::EndMap;

    // Internal children (the gizmos of the views, under the selected object) are not written:
    // an object that has no other gets no "Children", as it had none when it was read.
    std::vector<SceneObject*> children = current.GetChildren();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const SceneObject* child) { return child->IsInternal(); }),
                   children.end());
    // The record and its entries, as the reader counts them.
    ++save_count_.objects;
    save_count_.record_nodes += 2 + (current.IsEnabled() ? 0 : 1) + (current.IsHidden() ? 1 : 0) +
                                (children.empty() ? 0 : 1);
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
      open(*top.children[top.next++]);
    }
  } catch (...) {
    emitter_ = saved;
    throw;
  }
  emitter_ = saved;
}

void SceneManager::Serialize(Transform* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Transform", *component, save_count_, escapes_);
}

void SceneManager::Serialize(Geometry* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Geometry", *component, save_count_, escapes_);
}

void SceneManager::Serialize(MeshRenderer* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "MeshRenderer", *component, save_count_, escapes_);
}

void SceneManager::Serialize(PointLight* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "PointLight", *component, save_count_, escapes_);
}

void SceneManager::Serialize(DirectionalLight* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "DirectionalLight", *component, save_count_, escapes_);
}

void SceneManager::Serialize(SurfaceOfRevolution* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "SurfaceOfRevolution", *component, save_count_, escapes_, save_folder_);
}

void SceneManager::Serialize(Plane* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Plane", *component, save_count_, escapes_);
}

void SceneManager::Serialize(Sphere* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Sphere", *component, save_count_, escapes_);
}

void SceneManager::Serialize(Cylinder* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Cylinder", *component, save_count_, escapes_);
}

void SceneManager::Serialize(Cone* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Cone", *component, save_count_, escapes_);
}

void SceneManager::Serialize(Ring* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Ring", *component, save_count_, escapes_);
}

void SceneManager::Serialize(Camera* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "Camera", *component, save_count_, escapes_);
}

void SceneManager::Serialize(ParticleSystem* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "ParticleSystem", *component, save_count_, escapes_);
}

void SceneManager::Serialize(SphereCollider* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "SphereCollider", *component, save_count_, escapes_);
}

void SceneManager::Serialize(PlaneCollider* component) {
  assert(emitter_ != nullptr);
  WriteRecord(*emitter_, "PlaneCollider", *component, save_count_, escapes_);
}

void SceneManager::Deserialize(const std::string& name, const YAML::Node& record, Scene& scene,
                               SceneObject& parent) {
  const YamlTree tree = ToYamlTree(record);
  Deserialize(name, tree.Root(), scene, parent);
}

void SceneManager::Deserialize(const std::string& name, const YamlNode& record, Scene& scene,
                               SceneObject& parent) {
  Budget budget;
  CheckTree(name, record, 1, {}, budget);
  ReadObject(name, record, scene, parent);
}

void SceneManager::ReadObject(const std::string& name, const YamlNode& record, Scene& scene,
                              SceneObject& parent) {
  // One entry per open "Children" map, so that deep trees cost no call depth.
  struct Level {
    YamlNode::Iterator next;
    YamlNode::Iterator end;
    SceneObject* parent;
  };
  std::vector<Level> levels;
  const auto read = [&](const std::string& object_name, const YamlNode& object_record,
                        SceneObject& object_parent) {
    SceneObject* object = ReadObjectRecord(object_name, object_record, scene, object_parent);
    const std::optional<YamlNode> children = YamlEntry::Find(object_record, "Children");
    if (children && !children->IsNull()) {
      levels.push_back({children->begin(), children->end(), object});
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

SceneObject* SceneManager::ReadObjectRecord(const std::string& name, const YamlNode& record,
                                            Scene& scene, SceneObject& parent) {
  SceneObject* object = scene.CreateSceneObject(name);
  object->SetParent(parent);

  // Both setters notify only when the flag changes.
  const std::optional<YamlNode> enabled = YamlEntry::Find(record, "Enabled");
  object->SetEnabled(enabled ? enabled->as<bool>() : true);
  const std::optional<YamlNode> hidden = YamlEntry::Find(record, "Hidden");
  object->SetHidden(hidden ? hidden->as<bool>() : false);

  const std::optional<YamlNode> components = YamlEntry::Find(record, "Components");
  if (components && !components->IsNull()) {
    if (!components->IsMap()) throw YAML::BadConversion(components->Mark());
    for (const auto& entry : *components) {
      ReadComponent(entry.first.as<std::string>(), entry.second, scene, *object);
    }
  }
  return object;
}

void SceneManager::ReadComponent(const std::string& key, const YamlNode& record, Scene& scene,
                                 SceneObject& object) {
  Component* component = nullptr;
  // A procedural shape reads all its settings before it joins the object, and then builds its
  // mesh once, from all of them.
  std::unique_ptr<Geometry> shape;
  switch (Component::StringToType(key)) {
    case ComponentType::Transform: component = object.GetTransform(); break;
    case ComponentType::Geometry: component = object.AddComponent<Geometry>(); break;
    case ComponentType::MeshRenderer: component = object.AddComponent<MeshRenderer>(); break;
    case ComponentType::PointLight: component = object.AddComponent<PointLight>(); break;
    case ComponentType::DirectionalLight:
      component = object.AddComponent<DirectionalLight>();
      break;
    case ComponentType::SurfaceOfRevolution:
      component = object.AddComponent<SurfaceOfRevolution>();
      break;
    case ComponentType::Plane: shape = std::make_unique<Plane>(Geometry::MeshBuild::Held); break;
    case ComponentType::Sphere: shape = std::make_unique<Sphere>(Geometry::MeshBuild::Held); break;
    case ComponentType::Cylinder: shape = std::make_unique<Cylinder>(Geometry::MeshBuild::Held); break;
    case ComponentType::Cone: shape = std::make_unique<Cone>(Geometry::MeshBuild::Held); break;
    case ComponentType::Ring: shape = std::make_unique<Ring>(Geometry::MeshBuild::Held); break;
    case ComponentType::Camera: component = object.AddComponent<Camera>(); break;
    case ComponentType::ParticleSystem: component = object.AddComponent<ParticleSystem>(); break;
    case ComponentType::SphereCollider: component = object.AddComponent<SphereCollider>(); break;
    case ComponentType::PlaneCollider: component = object.AddComponent<PlaneCollider>(); break;
    default:
      Debug::Log.WriteLine("Unsupported component type " + Quoted(key), Priority::Info);
      return;
  }
  if (shape != nullptr) component = shape.get();
  AssetManager& assets = scene.GetAssetManager();
  for (const RecordEntry& entry : RecordEntries(*component)) {
    ReadEntry(*this, record, *entry.property,
              [&](const YamlNode& value) { ReadValue(entry, assets, value); });
  }
  if (shape != nullptr) {
    shape->ReleaseMeshBuilds();
    object.AddComponent(shape.release());
  }
}
