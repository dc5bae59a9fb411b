#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

#include "callback_set.h"
#include "properties/group_property.h"

class DoubleProperty;

// An RGBA colour whose components are the animatable children "R", "G", "B" and "A".
//
// Whole and children stay in step as in Vec3Property. Without alpha the stored alpha is always
// 1.0, whatever is set, and the "A" child is pushed back to 1.0. Components are not clamped.
class ColorProperty : public GroupProperty {
 public:
  ColorProperty(const std::string& name, bool uses_alpha, const glm::vec4& value);

  glm::vec4 Get() const { return value_; }
  bool UsesAlpha() const { return uses_alpha_; }
  // No change test: always notifies (if notify is on) with the colour as stored.
  void Set(glm::vec4 value) override;
  // Set with alpha 1.0.
  void Set(glm::vec3 rgb) override;
  // Copies flags, the colour, the uses-alpha flag and the children's state, silently.
  void CopyFrom(Property* other) override;

  CallbackSet<glm::vec4> value_changed_;

 private:
  void OnRChanged(double r);
  void OnGChanged(double g);
  void OnBChanged(double b);
  void OnAChanged(double a);
  void SetComponent(int index, double component);

  bool uses_alpha_;
  glm::vec4 value_{0.0f};
  // Owned through the group.
  DoubleProperty* r_ = nullptr;
  DoubleProperty* g_ = nullptr;
  DoubleProperty* b_ = nullptr;
  DoubleProperty* a_ = nullptr;
};
