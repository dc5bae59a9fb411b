#pragma once

#include "properties/range_property.h"
#include "scene/components/component.h"

// A sphere centred on its object's origin that particles bounce off. "Radius" is a world
// length: the object's scale does not enlarge the sphere.
class SphereCollider : public Component {
 public:
  SphereCollider();
  ~SphereCollider() override = default;

  ComponentType GetType() const override { return ComponentType::SphereCollider; }
  ComponentType GetCategory() const override { return ComponentType::Collider; }
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  RangeProperty radius_;
};
