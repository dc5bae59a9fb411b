#pragma once

#include <string>

#include "callback_set.h"
#include "properties/animatable.h"
#include "properties/property.h"

// A real-valued, animatable property. A Set within 2^-52 (absolute) of the current value is
// ignored entirely; NaN always counts as a change.
class DoubleProperty : public Property, public Animatable {
 public:
  DoubleProperty(const std::string& name, double value);

  double Get() const { return value_; }
  void Set(double value) override;
  // Copies value, flags and the animate flag; the curve stays this property's own.
  void CopyFrom(Property* other) override;
  Animatable* AsAnimatable() override { return this; }

  void Evaluate(float t) override;
  double GetValue() const override { return value_; }

  CallbackSet<double> value_changed_;

 private:
  double value_;
};
