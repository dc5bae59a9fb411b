#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Property;
class SceneManager;

// The kinds of component and the categories under which a scene object files them. The values
// are stored in scene files through their names and must never change; None, Light and Collider
// are categories only and are never the type of a component.
enum class ComponentType : int32_t {
  None = 0,
  Transform = 1,
  Geometry = 2,
  MeshRenderer = 3,
  Camera = 4,
  Light = 5,
  PointLight = 6,
  DirectionalLight = 7,
  SurfaceOfRevolution = 8,
  Plane = 9,
  Sphere = 10,
  Cylinder = 11,
  Ring = 12,
  Cone = 13,
  ParticleSystem = 14,
  Collider = 15,
  SphereCollider = 16,
  PlaneCollider = 17,
};

// The polymorphic base of everything a scene object carries: a fixed, ordered list of the
// subclass's properties plus its type, category, deep copy and scene-file hook.
//
// `properties_` holds pointers to data members of the subclass, in the order the inspector shows
// them and CopyPropertiesFrom pairs them; the base never deletes them.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual ComponentType GetType() const = 0;
  // The key of the component in its scene object; one component per category.
  virtual ComponentType GetCategory() const = 0;
  // A new, independent component of the same class with the same property values and derived
  // state made consistent with them. The caller owns it.
  virtual Component* DuplicateComponent() const = 0;
  // Writes the component through the scene manager's overload for its class. The base writes
  // nothing; every class the scene files carry overrides it.
  virtual void Serialize(SceneManager& manager);

  // The display name of a type (a group-box title); "Unknown Component" for a value without one.
  static std::string TypeToString(ComponentType type);
  // The type written in scene files under this exact, case-sensitive name; None for any other.
  static ComponentType StringToType(const std::string& name);
  // The category a component of this type is filed under: the shapes share Geometry, the lights
  // Light and the colliders Collider; every other type is its own category, and a value that is
  // not a component type gives None.
  static ComponentType TypeToCategory(ComponentType type);

  const std::vector<Property*>& GetProperties() const { return properties_; }

  // Copies value and flags from each given property into the one at the same index, silently
  // (nobody is notified). The list is another component's of the same class: names must match
  // pairwise and it must not be longer than this one's.
  void CopyPropertiesFrom(std::vector<Property*> properties);

 protected:
  std::vector<Property*> properties_;

 private:
  static const std::map<ComponentType, std::string> type_to_string_;
  static const std::map<std::string, ComponentType> string_to_type_;
};
