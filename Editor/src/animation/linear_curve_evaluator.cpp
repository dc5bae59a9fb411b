#include "animation/linear_curve_evaluator.h"

std::vector<glm::vec2> LinearCurveEvaluator::EvaluateCurve(const std::vector<glm::vec2>& points,
                                                          double length, bool wrap) {
  std::vector<glm::vec2> out = points;
  if (points.empty()) return out;

  const float end = static_cast<float>(length);
  const glm::vec2& first = points.front();
  const glm::vec2& last = points.back();
  if (!wrap) {
    out.emplace_back(0.0f, first.y);
    out.emplace_back(end, last.y);
    return out;
  }

  // The seam value is where the line from the last key to the first key one length later
  // crosses the animation's end (and, by periodicity, its start).
  const double d = first.x + length - last.x;
  float seam = first.y;
  if (d > 0.0) {
    const float head = first.x * last.y;
    seam = static_cast<float>((head + (length - last.x) * first.y) / d);
  }
  out.emplace_back(0.0f, seam);
  out.emplace_back(end, seam);
  return out;
}
