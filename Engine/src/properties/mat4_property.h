#pragma once

#include <glm/mat4x4.hpp>

#include <string>

#include "callback_set.h"
#include "properties/property.h"

// A 4 x 4 matrix property (no editor widget); every Set notifies.
class Mat4Property : public Property {
 public:
  Mat4Property(const std::string& name, const glm::mat4& value);

  glm::mat4 Get() const { return value_; }
  void Set(glm::mat4 value) override;
  void CopyFrom(Property* other) override;

  CallbackSet<glm::mat4> value_changed_;

 private:
  glm::mat4 value_;
};
