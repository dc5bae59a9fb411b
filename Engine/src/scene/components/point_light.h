#pragma once

#include "properties/range_property.h"
#include "scene/components/light.h"

// A light at its object's origin whose strength falls off with distance r by
// 1 / (Const Atten + Linear Atten x r + Quad Atten x r^2).
class PointLight : public Light {
 public:
  PointLight();
  ~PointLight() override = default;

  ComponentType GetType() const override { return ComponentType::PointLight; }
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  RangeProperty quad_atten_;
  RangeProperty linear_atten_;
  RangeProperty const_atten_;
};
