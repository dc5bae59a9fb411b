#pragma once

#include "curve_evaluator.h"

#include <glm/vec2.hpp>

#include <vector>

// Evaluates a Catmull-Rom spline through every keyframe, keeping each
// segment's handle times ordered between its two keyframes.
class CatmullRomCurveEvaluator : public CurveEvaluator {
 public:
  std::vector<glm::vec2> EvaluateCurve(const std::vector<glm::vec2>& points, double length,
                                       bool wrap) override;
};
