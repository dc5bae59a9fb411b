#pragma once

#include "properties/resource_property.h"
#include "scene/components/component.h"

class Material;

// The component that gives a scene object the material its Geometry mesh is drawn with.
class MeshRenderer : public Component {
 public:
  MeshRenderer();
  ~MeshRenderer() override = default;

  ComponentType GetType() const override { return ComponentType::MeshRenderer; }
  ComponentType GetCategory() const override { return ComponentType::MeshRenderer; }
  // The copy refers to the same material asset (or to none).
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  Material* GetMaterial() const { return material_.Get(); }

  // "Material": null in a new component; cleared when the material is unloaded.
  ResourceProperty<Material> material_;
};
