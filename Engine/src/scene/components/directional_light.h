#pragma once

#include "scene/components/light.h"

// A light without position or attenuation that shines along its object's negative local Y axis.
class DirectionalLight : public Light {
 public:
  DirectionalLight() = default;
  ~DirectionalLight() override = default;

  ComponentType GetType() const override { return ComponentType::DirectionalLight; }
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;
};
