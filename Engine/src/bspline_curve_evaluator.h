#pragma once

#include "curve_evaluator.h"

#include <glm/vec2.hpp>

#include <vector>

// Evaluates a uniform cubic B-spline over the keyframes as de Boor points,
// with the first keyframe tripled and the last doubled.
class BSplineCurveEvaluator : public CurveEvaluator {
 public:
  std::vector<glm::vec2> EvaluateCurve(const std::vector<glm::vec2>& points, double length,
                                       bool wrap) override;
};
