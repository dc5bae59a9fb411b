#pragma once

#include <cstdint>
#include <string>

#include "callback_set.h"
#include "properties/property.h"

// An integer property, optionally restricted to values of zero and above; every Set notifies.
class IntProperty : public Property {
 public:
  // The value is stored as given, even a negative one with non_negative set.
  IntProperty(const std::string& name, bool non_negative, int value);

  int Get() const { return value_; }
  bool IsNonNegative() const { return non_negative_; }
  // Stores 0 for a negative value when non_negative is set.
  void Set(int value) override;
  void CopyFrom(Property* other) override;

  CallbackSet<int> value_changed_;

 private:
  int32_t value_;
  bool non_negative_;
};
