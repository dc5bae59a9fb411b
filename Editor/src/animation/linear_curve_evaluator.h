#pragma once

#include "curve_evaluator.h"

#include <glm/vec2.hpp>

#include <vector>

// Evaluates a curve as straight lines between its keyframes, flat before the first and after
// the last one, or closed across the animation's end when the curve wraps.
class LinearCurveEvaluator : public CurveEvaluator {
 public:
  std::vector<glm::vec2> EvaluateCurve(const std::vector<glm::vec2>& points, double length,
                                       bool wrap) override;
};
