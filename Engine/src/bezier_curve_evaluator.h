#pragma once

#include "curve_evaluator.h"

#include <glm/vec2.hpp>

#include <vector>

// Evaluates a chain of cubic Bezier segments whose keyframes at indices
// 0, 3, 6, ... lie on the curve and whose other keyframes are handles.
class BezierCurveEvaluator : public CurveEvaluator {
 public:
  std::vector<glm::vec2> EvaluateCurve(const std::vector<glm::vec2>& points, double length,
                                       bool wrap) override;

  // Flattens the cubic segment (p0, p1, p2, p3) by halving it until each piece
  // is flat or five levels deep, and appends every piece's four control points
  // to `out` (so neighbouring pieces repeat their shared end point). A
  // segment yields between 1 and 32 pieces.
  static void BezierInterpolation(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2,
                                  const glm::vec2& p3, std::vector<glm::vec2>& out, int depth = 0);
};
