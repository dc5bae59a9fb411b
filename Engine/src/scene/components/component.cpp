/*
 * Maps component types to display names and serialized names to types, groups concrete types into
 * categories, and copies property values between components by position. The two maps are not
 * inverses. Display names such as "Transform (Local)" or "Mesh Renderer" differ from the keys
 * StringToType accepts, so a display name does not parse back. Unknown values fall back to
 * "Unknown Component" or ComponentType::None.
 */
#include "scene/components/component.h"

#include "properties/property.h"

#include <algorithm>
#include <cassert>

const std::map<ComponentType, std::string> Component::type_to_string_ = {
    {ComponentType::Transform, "Transform (Local)"},
    {ComponentType::Geometry, "Geometry"},
    {ComponentType::MeshRenderer, "Mesh Renderer"},
    {ComponentType::Camera, "Camera"},
    {ComponentType::PointLight, "Point Light"},
    {ComponentType::DirectionalLight, "Directional Light"},
    {ComponentType::SurfaceOfRevolution, "Surface of Revolution"},
    {ComponentType::Plane, "Plane"},
    {ComponentType::Sphere, "Sphere"},
    {ComponentType::Cylinder, "Cylinder"},
    {ComponentType::Ring, "Ring"},
    {ComponentType::Cone, "Cone"},
    {ComponentType::ParticleSystem, "Particle System"},
    {ComponentType::SphereCollider, "Sphere Collider"},
    {ComponentType::PlaneCollider, "Plane Collider"},
};

const std::map<std::string, ComponentType> Component::string_to_type_ = {
    {"Transform", ComponentType::Transform},
    {"Geometry", ComponentType::Geometry},
    {"MeshRenderer", ComponentType::MeshRenderer},
    {"Camera", ComponentType::Camera},
    {"PointLight", ComponentType::PointLight},
    {"DirectionalLight", ComponentType::DirectionalLight},
    {"SurfaceOfRevolution", ComponentType::SurfaceOfRevolution},
    {"Plane", ComponentType::Plane},
    {"Sphere", ComponentType::Sphere},
    {"Cylinder", ComponentType::Cylinder},
    {"Ring", ComponentType::Ring},
    {"Cone", ComponentType::Cone},
    {"ParticleSystem", ComponentType::ParticleSystem},
    {"SphereCollider", ComponentType::SphereCollider},
    {"PlaneCollider", ComponentType::PlaneCollider},
};

// The base writes nothing, so a component type without its own Serialize adds nothing to the
// scene.
void Component::Serialize(SceneManager&) {}

std::string Component::TypeToString(ComponentType type) {
  auto it = type_to_string_.find(type);
  return it == type_to_string_.end() ? "Unknown Component" : it->second;
}

ComponentType Component::StringToType(const std::string& name) {
  auto it = string_to_type_.find(name);
  return it == string_to_type_.end() ? ComponentType::None : it->second;
}

// Types that are their own category return themselves. Shapes group under Geometry, lights under
// Light and colliders under Collider. Anything else, including the category values Light and
// Collider themselves, gives None.
ComponentType Component::TypeToCategory(ComponentType type) {
  switch (type) {
    case ComponentType::Transform:
    case ComponentType::Geometry:
    case ComponentType::MeshRenderer:
    case ComponentType::Camera:
    case ComponentType::ParticleSystem:
      return type;
    case ComponentType::SurfaceOfRevolution:
    case ComponentType::Plane:
    case ComponentType::Sphere:
    case ComponentType::Cylinder:
    case ComponentType::Ring:
    case ComponentType::Cone:
      return ComponentType::Geometry;
    case ComponentType::PointLight:
    case ComponentType::DirectionalLight:
      return ComponentType::Light;
    case ComponentType::SphereCollider:
    case ComponentType::PlaneCollider:
      return ComponentType::Collider;
    default:
      return ComponentType::None;
  }
}

// Properties are paired by index, so both lists must hold the same properties in the same order;
// debug builds assert this by name. In release builds, source entries beyond properties_.size()
// are ignored, and a shorter source leaves the remaining properties untouched.
void Component::CopyPropertiesFrom(std::vector<Property*> properties) {
  assert(properties.size() <= properties_.size());
  const std::size_t count = std::min(properties.size(), properties_.size());
  for (std::size_t i = 0; i < count; ++i) {
    assert(properties[i]->GetName() == properties_[i]->GetName());
    properties_[i]->CopyFrom(properties[i]);
  }
}
