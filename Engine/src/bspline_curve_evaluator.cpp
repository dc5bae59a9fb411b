/*
 * Builds a uniform cubic B-spline over the keyframes. Each span's four de Boor points become
 * Bezier control points, which BezierCurveEvaluator::BezierInterpolation then flattens. Empty
 * input gives a flat line at zero, and fewer than three keyframes pass through as they are. The
 * wrap flag is ignored.
 */
#include "bspline_curve_evaluator.h"

#include "bezier_curve_evaluator.h"

#include <cstddef>

namespace {
constexpr float kSixth = 0.16666667f;
constexpr float kTwoThirds = 0.6666667f;
constexpr float kThird = 0.33333334f;
}  // namespace

std::vector<glm::vec2> BSplineCurveEvaluator::EvaluateCurve(const std::vector<glm::vec2>& points,
                                                            double length, bool /*wrap*/) {
  const float end_time = static_cast<float>(length);
  std::vector<glm::vec2> out;
  if (points.empty()) {
    out.emplace_back(0.0f, 0.0f);
    out.emplace_back(end_time, 0.0f);
    return out;
  }

  const std::size_t n = points.size();
  if (n < 3) {
    out = points;
    out.emplace_back(0.0f, points.front().y);
    out.emplace_back(end_time, points.back().y);
    return out;
  }

  for (std::size_t i = 0; i < n; ++i) {
    // De Boor points of span i over the keyframes with the first one
    // repeated three times and the last one twice.
    const glm::vec2& a = points[i < 2 ? 0 : i - 2];
    const glm::vec2& b = points[i < 2 ? 0 : i - 1];
    const glm::vec2& c = points[i == 0 ? 0 : i];
    // For span 0, a, b and c are all keyframe 0, so start equals keyframe 0. For the last span, d
    // repeats keyframe n-1.
    const glm::vec2& d = points[i + 1 < n ? i + 1 : n - 1];

    const glm::vec2 start = a * kSixth + b * kTwoThirds + c * kSixth;
    const glm::vec2 c1 = b * kTwoThirds + c * kThird;
    const glm::vec2 c2 = b * kThird + c * kTwoThirds;
    const glm::vec2 end = b * kSixth + c * kTwoThirds + d * kSixth;
    BezierCurveEvaluator::BezierInterpolation(start, c1, c2, end, out);
  }

  // out.front() is span 0's start, which equals keyframe 0, so time zero takes keyframe 0's value.
  const float first_value = out.front().y;
  out.push_back(points.back());
  out.emplace_back(end_time, points.back().y);
  out.emplace_back(0.0f, first_value);
  return out;
}
