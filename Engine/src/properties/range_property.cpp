/*
 * Stores a real value with bounds and a step, repairing the bounds once at construction and
 * notifying on each Set that changes the value; Evaluate drives the value from its animation
 * curve.
 */
#include "properties/range_property.h"

#include <cmath>

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52
}

RangeProperty::RangeProperty(const std::string& name, double min, double max, double value,
                             double step)
    : Property(name), value_(value), min_(min), max_(max), step_(step) {
  // Example: min 5, max 2, value 9 gives max 5, then value 5.
  if (min_ > max_) max_ = min_;
  if (min_ > value_) {
    value_ = min_;
  } else if (value_ > max_) {
    value_ = max_;
  }
}

void RangeProperty::Set(double value) {
  // Strictly less: a difference of exactly 2^-52 is a change here. NaN is always a change.
  if (std::fabs(value_ - value) < kEpsilon) return;
  value_ = value;
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void RangeProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<RangeProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
  min_ = source->min_;
  max_ = source->max_;
  step_ = source->step_;
  animate_ = source->animate_;
}

void RangeProperty::Evaluate(float t) {
  double value = 0.0;
  // A failed sample leaves the value alone; a successful one goes through Set, so it is unclamped
  // and change-tested.
  if (SampleCurve(t, &value)) Set(value);
}
