/*
 * Samples the curve for Evaluate; it leaves *value untouched and returns false without a curve or
 * keyframes.
 */
#include "properties/animatable.h"

#include "curve_sampler.h"

bool Animatable::SampleCurve(float t, double* value) const {
  if (curve_ == nullptr || curve_->GetKeyframeCount() == 0) return false;
  *value = static_cast<double>(curve_->SampleAt(t));
  return true;
}
