/*
 * An integer value: Set clamps negatives to 0 when non_negative_ is set and always notifies.
 * CopyFrom also carries the non-negative flag.
 */
#include "properties/int_property.h"

IntProperty::IntProperty(const std::string& name, bool non_negative, int value)
    : Property(name), value_(value), non_negative_(non_negative) {}

void IntProperty::Set(int value) {
  // For example, -3 with non_negative_ set stores 0.
  value_ = (non_negative_ && value < 0) ? 0 : value;
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void IntProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<IntProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
  non_negative_ = source->non_negative_;
}
