#pragma once

class CurveSampler;

// Mix-in of the real-valued properties that can follow a keyframe curve over time.
//
// The curve is not owned: it belongs to the factory that made it, which outlives the property's
// use of it. The scene's update evaluates only animatables whose animate_ flag is set.
class Animatable {
 public:
  // Sets the property to the curve's value at t (seconds); does nothing without a curve or when
  // the curve has no keyframes. Does not look at animate_.
  virtual void Evaluate(float t) = 0;
  // The property's current value.
  virtual double GetValue() const = 0;

  CurveSampler* curve_ = nullptr;
  bool animate_ = true;

 protected:
  Animatable() = default;
  ~Animatable() = default;

  // Stores the curve's value at t, widened to double, in *value; false when Evaluate must leave
  // the property alone.
  bool SampleCurve(float t, double* value) const;
};
