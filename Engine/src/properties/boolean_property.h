#pragma once

#include <string>

#include "callback_set.h"
#include "properties/property.h"

// An on/off property; every Set notifies, also with the value it already holds.
class BooleanProperty : public Property {
 public:
  BooleanProperty(const std::string& name, bool value);

  bool Get() const { return value_; }
  void Set(bool value) override;
  void CopyFrom(Property* other) override;

  CallbackSet<bool> value_changed_;

 private:
  bool value_;
};
