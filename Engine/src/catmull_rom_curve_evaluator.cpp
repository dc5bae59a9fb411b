#include "catmull_rom_curve_evaluator.h"

#include "bezier_curve_evaluator.h"

#include <cstddef>

namespace {
// How far a handle time is pushed past the keyframe it would otherwise cross.
constexpr double kTimeNudge = 0.01;

// a + (b - c) / 6, with the difference in float and the rest in double.
float AddSixth(float a, float b, float c) {
  return static_cast<float>(static_cast<double>(a) + static_cast<double>(b - c) / 6.0);
}

// a - (b - c) / 6, with the difference in float and the rest in double.
float SubtractSixth(float a, float b, float c) {
  return static_cast<float>(static_cast<double>(a) - static_cast<double>(b - c) / 6.0);
}

float Nudged(float t) { return static_cast<float>(static_cast<double>(t) + kTimeNudge); }
}  // namespace

std::vector<glm::vec2> CatmullRomCurveEvaluator::EvaluateCurve(const std::vector<glm::vec2>& points,
                                                               double length, bool /*wrap*/) {
  const float end_time = static_cast<float>(length);
  std::vector<glm::vec2> out;
  if (points.empty()) {
    out.emplace_back(0.0f, 0.0f);
    out.emplace_back(end_time, 0.0f);
    return out;
  }

  const std::size_t n = points.size();
  if (n < 4) {
    out = points;
    out.emplace_back(0.0f, points.front().y);
    out.emplace_back(end_time, points.back().y);
    return out;
  }

  out.emplace_back(0.0f, points.front().y);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const bool last_interval = i + 2 == n;
    const glm::vec2& prev = points[i == 0 ? 0 : i - 1];
    const glm::vec2& cur = points[i];
    const glm::vec2& next = points[i + 1];
    const glm::vec2& next2 = last_interval ? next : points[i + 2];
    if (last_interval) out.emplace_back(end_time, points.back().y);

    glm::vec2 c1(AddSixth(cur.x, next.x, prev.x), AddSixth(cur.y, next.y, prev.y));
    glm::vec2 c2(SubtractSixth(next.x, next2.x, cur.x), SubtractSixth(next.y, next2.y, cur.y));
    glm::vec2 end = next;

    // Keep the handle times in order; each test sees the earlier fixes.
    if (c1.x < cur.x) c1.x = Nudged(cur.x);
    if (c1.x > c2.x) c2.x = Nudged(c1.x);
    if (c2.x > next.x) end.x = Nudged(next.x);
    if (c1.x > next.x) c1.x = Nudged(next.x);
    if (c2.x > next.x) c2.x = Nudged(next.x);

    BezierCurveEvaluator::BezierInterpolation(cur, c1, c2, end, out);
  }
  return out;
}
