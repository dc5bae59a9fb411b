#include "bezier_curve_evaluator.h"

#include <glm/geometric.hpp>

#include <cstddef>

namespace {
// A segment counts as flat once its control polygon is at most this much longer
// than its chord.
constexpr double kFlatnessRatio = 1.0000001;
// Segments are halved at most this many levels deep (32 pieces).
constexpr int kMaxDepth = 4;

// Value at time `length` of the straight line from `last` to `first` moved one
// length later; the first keyframe's value when that line is vertical or
// runs backwards.
float SeamValue(const glm::vec2& first, const glm::vec2& last, double length) {
  const double d = static_cast<double>(first.x) + length - static_cast<double>(last.x);
  if (!(d > 0.0)) return first.y;
  const double weighted_last = static_cast<double>(first.x * last.y);
  const double weighted_first =
      (length - static_cast<double>(last.x)) * static_cast<double>(first.y);
  return static_cast<float>((weighted_last + weighted_first) / d);
}

glm::vec2 ShiftedInTime(const glm::vec2& p, double offset) {
  return glm::vec2(static_cast<float>(static_cast<double>(p.x) + offset), p.y);
}
}  // namespace

void BezierCurveEvaluator::BezierInterpolation(const glm::vec2& p0, const glm::vec2& p1,
                                               const glm::vec2& p2, const glm::vec2& p3,
                                               std::vector<glm::vec2>& out, int depth) {
  if (depth <= kMaxDepth) {
    const float d01 = glm::distance(p0, p1);
    const float d12 = glm::distance(p1, p2);
    const float d23 = glm::distance(p2, p3);
    const float d03 = glm::distance(p0, p3);
    const double ratio =
        (static_cast<double>(d01) + static_cast<double>(d12) + static_cast<double>(d23)) /
        static_cast<double>(d03);
    // A zero chord gives an infinite or NaN ratio; neither counts as flat.
    if (!(ratio < kFlatnessRatio)) {
      const glm::vec2 m01 = (p0 + p1) * 0.5f;
      const glm::vec2 m12 = (p1 + p2) * 0.5f;
      const glm::vec2 m23 = (p2 + p3) * 0.5f;
      const glm::vec2 m012 = (m01 + m12) * 0.5f;
      const glm::vec2 m123 = (m12 + m23) * 0.5f;
      const glm::vec2 mid = (m012 + m123) * 0.5f;
      BezierInterpolation(p0, m01, m012, mid, out, depth + 1);
      BezierInterpolation(mid, m123, m23, p3, out, depth + 1);
      return;
    }
  }
  out.push_back(p0);
  out.push_back(p1);
  out.push_back(p2);
  out.push_back(p3);
}

std::vector<glm::vec2> BezierCurveEvaluator::EvaluateCurve(const std::vector<glm::vec2>& points,
                                                           double length, bool wrap) {
  const float end_time = static_cast<float>(length);
  std::vector<glm::vec2> out;
  if (points.empty()) {
    out.emplace_back(0.0f, 0.0f);
    out.emplace_back(end_time, 0.0f);
    return out;
  }

  const std::size_t n = points.size();
  // Index just past the last keyframe used by a complete cubic group.
  std::size_t g = 0;
  for (std::size_t i = 0; i + 3 < n; i += 3) {
    BezierInterpolation(points[i], points[i + 1], points[i + 2], points[i + 3], out);
    g = i + 4;
  }

  const glm::vec2& first = points.front();
  const glm::vec2& last = points.back();

  if (wrap && n >= 4 && n - g == 2) {
    // The two keyframes left over are the handles of a segment closing the
    // loop onto the first keyframe one length later; its copy one length
    // earlier covers the start of the animation.
    const glm::vec2& a = points[n - 3];
    const glm::vec2& b = points[n - 2];
    const glm::vec2& c = points[n - 1];
    BezierInterpolation(a, b, c, ShiftedInTime(first, length), out);
    BezierInterpolation(ShiftedInTime(a, -length), ShiftedInTime(b, -length),
                        ShiftedInTime(c, -length), first, out);
    return out;
  }

  for (std::size_t i = g; i < n; ++i) out.push_back(points[i]);

  if (wrap) {
    const float s = SeamValue(first, last, length);
    out.emplace_back(0.0f, s);
    out.emplace_back(end_time, s);
  } else {
    out.emplace_back(0.0f, first.y);
    out.emplace_back(end_time, last.y);
  }
  return out;
}
