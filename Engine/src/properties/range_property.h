#pragma once

#include <string>

#include "callback_set.h"
#include "properties/animatable.h"
#include "properties/property.h"

// A real-valued, animatable property with bounds and a slider step. The bounds are repaired at
// construction only: Set stores values outside them unchanged. A Set closer than 2^-52 to the
// current value is ignored.
class RangeProperty : public Property, public Animatable {
 public:
  // If min > max, max becomes min; then the value is pulled into [min, max].
  RangeProperty(const std::string& name, double min, double max, double value, double step);

  double Get() const { return value_; }
  double GetMin() const { return min_; }
  double GetMax() const { return max_; }
  double GetStep() const { return step_; }
  void Set(double value) override;
  // Copies value, bounds, step, flags and the animate flag; the curve stays this property's own.
  void CopyFrom(Property* other) override;
  Animatable* AsAnimatable() override { return this; }

  void Evaluate(float t) override;
  double GetValue() const override { return value_; }

  CallbackSet<double> value_changed_;

 private:
  double value_;
  double min_;
  double max_;
  double step_;
};
