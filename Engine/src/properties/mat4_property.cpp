/*
 * Holds a matrix: Set stores and always notifies, even for an equal matrix. CopyFrom copies value
 * and flags silently, from another Mat4Property only.
 */
#include "properties/mat4_property.h"

Mat4Property::Mat4Property(const std::string& name, const glm::mat4& value)
    : Property(name), value_(value) {}

void Mat4Property::Set(glm::mat4 value) {
  value_ = value;
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void Mat4Property::CopyFrom(Property* other) {
  auto* source = dynamic_cast<Mat4Property*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
}
