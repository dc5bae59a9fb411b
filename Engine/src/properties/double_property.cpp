#include "properties/double_property.h"

#include <cmath>

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52
}

DoubleProperty::DoubleProperty(const std::string& name, double value)
    : Property(name), value_(value) {}

void DoubleProperty::Set(double value) {
  // Written so that a NaN on either side fails the test and counts as a change.
  if (std::fabs(value_ - value) <= kEpsilon) return;
  value_ = value;
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void DoubleProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<DoubleProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
  animate_ = source->animate_;
}

void DoubleProperty::Evaluate(float t) {
  double value = 0.0;
  if (SampleCurve(t, &value)) Set(value);
}
