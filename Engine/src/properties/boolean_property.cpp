/*
 * Holds a flag. Set stores and always notifies, even when the value is unchanged, and CopyFrom
 * copies value and flags silently, from another BooleanProperty only.
 */
#include "properties/boolean_property.h"

BooleanProperty::BooleanProperty(const std::string& name, bool value)
    : Property(name), value_(value) {}

void BooleanProperty::Set(bool value) {
  value_ = value;
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void BooleanProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<BooleanProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
}
