#pragma once

#include <glm/vec3.hpp>

#include <string>

#include "callback_set.h"
#include "properties/group_property.h"

class DoubleProperty;

// A three-component vector whose components are the animatable children "X", "Y" and "Z".
//
// The whole value and the children stay in step both ways: Set pushes the components into the
// children with their notices off, and a child's change comes back as a Set of the whole with that
// component narrowed to float. Listeners of the whole get one notice per change. The group counts
// as hidden exactly when all three children are hidden.
class Vec3Property : public GroupProperty {
 public:
  Vec3Property(const std::string& name, const glm::vec3& value);

  glm::vec3 Get() const { return value_; }
  // No change test: always notifies (if notify is on).
  void Set(glm::vec3 value) override;
  // Copies flags, the vector and the children's state, silently; the label is not copied.
  void CopyFrom(Property* other) override;

  DoubleProperty* GetPropertyX() const { return x_; }
  DoubleProperty* GetPropertyY() const { return y_; }
  DoubleProperty* GetPropertyZ() const { return z_; }

  CallbackSet<glm::vec3> value_changed_;

 private:
  void OnChangedX(double x);
  void OnChangedY(double y);
  void OnChangedZ(double z);
  void OnHiddenChangedX(bool hidden);
  void OnHiddenChangedY(bool hidden);
  void OnHiddenChangedZ(bool hidden);
  void UpdateHidden();

  glm::vec3 value_{0.0f};
  // Owned through the group.
  DoubleProperty* x_ = nullptr;
  DoubleProperty* y_ = nullptr;
  DoubleProperty* z_ = nullptr;
};
