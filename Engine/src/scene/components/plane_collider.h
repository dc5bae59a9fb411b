#pragma once

#include "properties/range_property.h"
#include "scene/components/component.h"

// A rectangle in its object's local X-Y plane, centred on the origin and facing local +Z, that
// particles bounce off. "Width" (along local X) and "Height" (along local Y) are world lengths:
// the object's scale does not enlarge the rectangle.
class PlaneCollider : public Component {
 public:
  PlaneCollider();
  ~PlaneCollider() override = default;

  ComponentType GetType() const override { return ComponentType::PlaneCollider; }
  ComponentType GetCategory() const override { return ComponentType::Collider; }
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  RangeProperty width_;
  RangeProperty height_;
};
