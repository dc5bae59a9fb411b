#pragma once

#include <glm/vec2.hpp>

#include <vector>

// Turns the keyframes of one curve into a dense polyline of (time, value) points.
class CurveEvaluator {
 public:
  virtual ~CurveEvaluator() = default;

  // `points` are the keyframes as (time in seconds, value), sorted by time.
  // The returned polyline is not sorted by time: the caller sorts it before
  // sampling. Every polyline holds a point at time 0 and one at time
  // `length`, so sampling inside [0, length] never leaves its data.
  virtual std::vector<glm::vec2> EvaluateCurve(const std::vector<glm::vec2>& points, double length,
                                               bool wrap) = 0;
};
