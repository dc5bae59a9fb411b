#include "bezier_curve_evaluator.h"
#include "bspline_curve_evaluator.h"
#include "catmull_rom_curve_evaluator.h"
#include "curve_evaluator.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
// Lets GoogleTest print points in failure messages.
void PrintTo(const vec2& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace glm

namespace {
using Points = std::vector<glm::vec2>;

// Exact comparison, point by point, so that rounding differences show.
void ExpectSamePoints(const Points& actual, const Points& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << "x of point " << i;
    EXPECT_EQ(actual[i].y, expected[i].y) << "y of point " << i;
  }
}

Points Flattened(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3) {
  Points out;
  BezierCurveEvaluator::BezierInterpolation(p0, p1, p2, p3, out);
  return out;
}

Points Join(std::initializer_list<Points> parts) {
  Points out;
  for (const Points& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Largest float below 1.
const float kBelowOne = std::nextafter(1.0f, 0.0f);

// ---------------------------------------------------------------------------
// Adaptive flattening of one cubic segment.

struct InterpolationCase {
  std::string name;
  Points control;  // p0..p3
  int depth;
  Points expected;
};

std::vector<InterpolationCase> InterpolationCases() {
  return {
      // Collinear, evenly spaced: the control polygon is as long as the chord.
      {"StraightIsOnePiece",
       {{0, 0}, {3, 4}, {6, 8}, {9, 12}},
       0,
       {{0, 0}, {3, 4}, {6, 8}, {9, 12}}},
      // Doubling back along a line: one split makes both halves straight.
      {"FoldedSplitsOnce",
       {{0, 0}, {4, 0}, {0, 0}, {4, 0}},
       0,
       {{0, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {4, 0}}},
      // Zero chord with a non-zero polygon: the ratio is infinite.
      {"ClosedLoopSplits",
       {{0, 0}, {1, 0}, {1, 0}, {0, 0}},
       0,
       {{0, 0}, {0.5f, 0}, {0.75f, 0}, {0.75f, 0}, {0.75f, 0}, {0.75f, 0}, {0.5f, 0}, {0, 0}}},
      // Polygon 1 + 2^-23 times the chord. Summed in float the two tiny
      // distances would vanish against 1 and the segment would pass as flat.
      {"RatioSummedInDouble",
       {{0, 0}, {1, 0}, {kBelowOne, 0}, {1, 0}},
       0,
       {{0, 0}, {0.5f, 0}, {0.75f, 0}, {0.875f, 0}, {0.875f, 0}, {1, 0}, {1, 0}, {1, 0}}},
      // Ratio 1 + 2^-25: above 1 but below the flatness threshold.
      {"RatioJustAboveOneIsFlat",
       {{0, 0}, {1, 0}, {kBelowOne, 0}, {2, 0}},
       0,
       {{0, 0}, {1, 0}, {kBelowOne, 0}, {2, 0}}},
      // Past the depth limit a piece is emitted whatever its shape.
      {"BeyondDepthLimitIsEmitted",
       {{0, 0}, {4, 0}, {0, 0}, {4, 0}},
       5,
       {{0, 0}, {4, 0}, {0, 0}, {4, 0}}},
      {"AtDepthLimitStillSplits",
       {{0, 0}, {4, 0}, {0, 0}, {4, 0}},
       4,
       {{0, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {4, 0}}},
  };
}

void PrintTo(const InterpolationCase& c, std::ostream* os) { *os << c.name; }

class BezierInterpolationTest : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(BezierInterpolationTest, EmitsExpectedPieces) {
  const InterpolationCase& c = GetParam();
  Points out;
  BezierCurveEvaluator::BezierInterpolation(c.control[0], c.control[1], c.control[2], c.control[3],
                                            out, c.depth);
  ExpectSamePoints(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(CurveEvaluator, BezierInterpolationTest,
                         ::testing::ValuesIn(InterpolationCases()),
                         [](const auto& info) { return info.param.name; });

TEST(BezierInterpolation, FourEqualPointsSplitToThirtyTwoPieces) {
  const glm::vec2 p(2.5f, -1.0f);
  Points out;
  BezierCurveEvaluator::BezierInterpolation(p, p, p, p, out);
  ASSERT_EQ(out.size(), 32u * 4u);
  for (const glm::vec2& q : out) EXPECT_EQ(q, p);
}

TEST(BezierInterpolation, AppendsToExistingOutput) {
  Points out{{-1, -1}};
  BezierCurveEvaluator::BezierInterpolation({0, 0}, {3, 4}, {6, 8}, {9, 12}, out);
  ExpectSamePoints(out, {{-1, -1}, {0, 0}, {3, 4}, {6, 8}, {9, 12}});
}

TEST(BezierInterpolation, CurvedSegmentIsChainedFromStartToEnd) {
  const glm::vec2 p0(0, 0), p3(1, 0);
  Points out;
  BezierCurveEvaluator::BezierInterpolation(p0, {0, 1}, {1, 1}, p3, out);
  ASSERT_EQ(out.size() % 4, 0u);
  const std::size_t pieces = out.size() / 4;
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(pieces, 32u);
  EXPECT_EQ(out.front(), p0);
  EXPECT_EQ(out.back(), p3);
  for (std::size_t piece = 1; piece < pieces; ++piece)
    EXPECT_EQ(out[piece * 4], out[piece * 4 - 1]) << "piece " << piece;
  // The curve's top, at parameter 1/2, ends a piece.
  bool found_top = false;
  for (std::size_t piece = 0; piece < pieces; ++piece)
    found_top |= out[piece * 4 + 3] == glm::vec2(0.5f, 0.75f);
  EXPECT_TRUE(found_top);
}

// ---------------------------------------------------------------------------
// Whole curves, every evaluator.

enum class Kind { Bezier, BSpline, CatmullRom };

std::unique_ptr<CurveEvaluator> MakeEvaluator(Kind kind) {
  switch (kind) {
    case Kind::Bezier:
      return std::make_unique<BezierCurveEvaluator>();
    case Kind::BSpline:
      return std::make_unique<BSplineCurveEvaluator>();
    case Kind::CatmullRom:
      return std::make_unique<CatmullRomCurveEvaluator>();
  }
  return nullptr;
}

struct CurveCase {
  std::string name;
  Kind kind;
  Points points;
  double length;
  bool wrap;
  Points expected;
};

// De Boor points to Bezier control points, in the evaluator's float arithmetic.
Points BSplineSpan(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const float sixth = 0.16666667f, two_thirds = 0.6666667f, third = 0.33333334f;
  return Flattened(a * sixth + b * two_thirds + c * sixth, b * two_thirds + c * third,
                   b * third + c * two_thirds, b * sixth + c * two_thirds + d * sixth);
}

// Catmull-Rom handles whose exact values are floats.
const float kTenSixths = static_cast<float>(10.0 / 6.0);
const float kNudged = static_cast<float>(10.5 + 0.01);

std::vector<CurveCase> CurveCases() {
  const glm::vec2 s0(0, 0), s1(6, 6), s2(12, 0), s3(18, 6);
  const glm::vec2 b0(0.3f, 1.7f), b1(2.9f, -0.7f), b2(5.1f, 3.3f);
  return {
      // Bezier without wrap.
      {"BezierTwoPoints",
       Kind::Bezier,
       {{1, 2}, {3, 5}},
       10,
       false,
       {{1, 2}, {3, 5}, {0, 2}, {10, 5}}},
      {"BezierFivePoints",
       Kind::Bezier,
       {{0, 0}, {3, 4}, {6, 8}, {9, 12}, {11, 1}},
       20,
       false,
       {{0, 0}, {3, 4}, {6, 8}, {9, 12}, {11, 1}, {0, 0}, {20, 1}}},
      {"BezierSevenPointsTwoGroups",
       Kind::Bezier,
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {4, 4}, {7, 8}, {10, 12}},
       12,
       false,
       Join({Flattened({0, 0}, {0, 1}, {1, 1}, {1, 0}),
             Flattened({1, 0}, {4, 4}, {7, 8}, {10, 12}),
             {{0, 0}, {12, 12}}})},
      // Bezier with wrap: seam value at 0 and L.
      {"BezierWrapOnePoint", Kind::Bezier, {{2.5f, 3}}, 10, true, {{2.5f, 3}, {0, 3}, {10, 3}}},
      {"BezierWrapOnePointZeroLength", Kind::Bezier, {{0, 4}}, 0, true, {{0, 4}, {0, 4}, {0, 4}}},
      // d = 1 + 10 - 3 = 8, s = (1*5 + 7*2)/8.
      {"BezierWrapTwoPoints",
       Kind::Bezier,
       {{1, 2}, {3, 5}},
       10,
       true,
       {{1, 2}, {3, 5}, {0, 2.375f}, {10, 2.375f}}},
      // 0.1f * 2.9f is rounded to float before the rest is summed in double;
      // a double product would give 0x1.2c37dap+0.
      {"BezierWrapSeamFirstProductInFloat",
       Kind::Bezier,
       {{0.1f, 1}, {9, 2.9f}},
       10,
       true,
       {{0.1f, 1}, {9, 2.9f}, {0, 0x1.2c37dcp+0f}, {10, 0x1.2c37dcp+0f}}},
      // d = 1 + 10 - 3 = 8, s = (1*2 + 7*6)/8.
      {"BezierWrapThreePoints",
       Kind::Bezier,
       {{1, 6}, {2, 0}, {3, 2}},
       10,
       true,
       {{1, 6}, {2, 0}, {3, 2}, {0, 5.5f}, {10, 5.5f}}},
      // d = 1 + 10 - 4 = 7, s = (1*8 + 6*2)/7.
      {"BezierWrapFourPoints",
       Kind::Bezier,
       {{1, 2}, {1, 2}, {4, 8}, {4, 8}},
       10,
       true,
       {{1, 2},
        {1, 2},
        {4, 8},
        {4, 8},
        {0, static_cast<float>(20.0 / 7.0)},
        {10, static_cast<float>(20.0 / 7.0)}}},
      // One point after the group: a straight line to it, then the seam.
      // d = 1 + 10 - 9 = 2, s = (1*4 + 1*2)/2.
      {"BezierWrapFivePoints",
       Kind::Bezier,
       {{1, 2}, {1, 2}, {4, 8}, {4, 8}, {9, 4}},
       10,
       true,
       {{1, 2}, {1, 2}, {4, 8}, {4, 8}, {9, 4}, {0, 3}, {10, 3}}},
      // First keyframe at 0 and last at L: the seam line is vertical, so the
      // first keyframe's value is used without dividing.
      {"BezierWrapSeamWithoutGap",
       Kind::Bezier,
       {{0, 1}, {5, 7}},
       5,
       true,
       {{0, 1}, {5, 7}, {0, 1}, {5, 1}}},
      // Two handles left: a closing segment onto p0 one length later and
      // its copy one length earlier; nothing at 0 or L.
      {"BezierWrapSixPoints",
       Kind::Bezier,
       {{1, 2}, {2, 5}, {3, 5}, {4, 8}, {6, 0}, {8, 1}},
       10,
       true,
       Join({Flattened({1, 2}, {2, 5}, {3, 5}, {4, 8}), Flattened({4, 8}, {6, 0}, {8, 1}, {11, 2}),
             Flattened({-6, 8}, {-4, 0}, {-2, 1}, {1, 2})})},
      // Catmull-Rom.
      {"CatmullRomThreePoints",
       Kind::CatmullRom,
       {{1, 2}, {2, 4}, {3, 1}},
       10,
       false,
       {{1, 2}, {2, 4}, {3, 1}, {0, 2}, {10, 1}}},
      {"CatmullRomFourPoints",
       Kind::CatmullRom,
       {s0, s1, s2, s3},
       24,
       false,
       Join({{{0, 0}},
             Flattened(s0, {1, 1}, {4, 6}, s1),
             Flattened(s1, {8, 6}, {10, 0}, s2),
             {{24, 6}},
             Flattened(s2, {14, 0}, {17, 5}, s3)})},
      {"CatmullRomIgnoresWrap",
       Kind::CatmullRom,
       {s0, s1, s2, s3},
       24,
       true,
       Join({{{0, 0}},
             Flattened(s0, {1, 1}, {4, 6}, s1),
             Flattened(s1, {8, 6}, {10, 0}, s2),
             {{24, 6}},
             Flattened(s2, {14, 0}, {17, 5}, s3)})},
      // Keyframes at 10 and 10.5 between neighbours 10 s apart: the middle
      // segment's handles would be at 11.75 and 8.83. The second handle is
      // first pushed past the first one, then both handles and the end are
      // pulled back to 10.5 + 0.01.
      {"CatmullRomNudgesCloseKeyframes",
       Kind::CatmullRom,
       {{0, 0}, {10, 6}, {10.5f, 12}, {20, 0}},
       20,
       false,
       Join({{{0, 0}},
             Flattened({0, 0}, {kTenSixths, 1}, {8.25f, 4}, {10, 6}),
             Flattened({10, 6}, {kNudged, 8}, {kNudged, 13}, {kNudged, 12}),
             {{20, 0}},
             Flattened({10.5f, 12}, {static_cast<float>(10.5 + 10.0 / 6.0), 11},
                       {static_cast<float>(20.0 - 9.5 / 6.0), 2}, {20, 0})})},
      // A handle before its segment's start (only with keyframes out of
      // order) is moved just after the start.
      {"CatmullRomNudgesHandleBeforeStart",
       Kind::CatmullRom,
       {{12, 0}, {0, 0}, {6, 6}, {18, 0}},
       24,
       false,
       Join({{{0, 0}},
             // c1 = 10, c2 = 1: c2 goes past c1 to 10.01, which moves the end
             // to 0.01, and both handles come back to 0.01.
             Flattened({12, 0}, {static_cast<float>(0 + 0.01), 0},
                       {static_cast<float>(0 + 0.01), -1}, {static_cast<float>(0 + 0.01), 0}),
             // c1 = 0 + (6 - 12)/6 = -1 lies before the start and becomes 0.01.
             Flattened({0, 0}, {static_cast<float>(0 + 0.01), 1}, {3, 6}, {6, 6}),
             {{24, 0}},
             Flattened({6, 6}, {9, 6}, {16, 1}, {18, 0})})},
      // B-spline.
      {"BSplineTwoPoints",
       Kind::BSpline,
       {{1, 2}, {3, 5}},
       10,
       false,
       {{1, 2}, {3, 5}, {0, 2}, {10, 5}}},
      // Values for which the float factors round differently from dividing
      // by 6 and 3.
      {"BSplineThreePoints",
       Kind::BSpline,
       {b0, b1, b2},
       10,
       false,
       Join({BSplineSpan(b0, b0, b0, b1),
             BSplineSpan(b0, b0, b1, b2),
             BSplineSpan(b0, b1, b2, b2),
             {b2, {10, b2.y}, {0, BSplineSpan(b0, b0, b0, b1).front().y}}})},
      {"BSplineFourPointsIgnoresWrap",
       Kind::BSpline,
       {s0, s1, s2, s3},
       24,
       true,
       Join({BSplineSpan(s0, s0, s0, s1),
             BSplineSpan(s0, s0, s1, s2),
             BSplineSpan(s0, s1, s2, s3),
             BSplineSpan(s1, s2, s3, s3),
             {s3, {24, 6}, {0, 0}}})},
      // Empty input: a flat zero line over the animation.
      {"BezierEmpty", Kind::Bezier, {}, 10, true, {{0, 0}, {10, 0}}},
      {"BSplineEmpty", Kind::BSpline, {}, 10, false, {{0, 0}, {10, 0}}},
      {"CatmullRomEmpty", Kind::CatmullRom, {}, 10, false, {{0, 0}, {10, 0}}},
  };
}

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class CurveEvaluatorTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluatorTest, ProducesExpectedPolyline) {
  const CurveCase& c = GetParam();
  std::unique_ptr<CurveEvaluator> evaluator = MakeEvaluator(c.kind);
  ExpectSamePoints(evaluator->EvaluateCurve(c.points, c.length, c.wrap), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CurveEvaluator, CurveEvaluatorTest, ::testing::ValuesIn(CurveCases()),
                         [](const auto& info) { return info.param.name; });

// The B-spline's spans join up and start at the first keyframe: checked
// against the exact rationals, independently of the float factors.
TEST(BSplineCurveEvaluator, SpansMeetAtExactBSplinePoints) {
  const Points points{{0, 0}, {6, 6}, {12, 0}, {18, 6}};
  const Points out = BSplineCurveEvaluator().EvaluateCurve(points, 24, false);
  ASSERT_GE(out.size(), 3u);
  const float tolerance = 1e-5f;
  // The span over (p0, p1, p2, p3) starts at (p0 + 4 p1 + p2)/6 and ends at
  // (p1 + 4 p2 + p3)/6; locate it by its end point.
  const glm::vec2 start(6, 4), end(12, 2);
  bool found_start = false, found_end = false;
  for (std::size_t i = 0; i + 3 < out.size() - 3; i += 4) {
    found_start |=
        std::abs(out[i].x - start.x) < tolerance && std::abs(out[i].y - start.y) < tolerance;
    found_end |=
        std::abs(out[i + 3].x - end.x) < tolerance && std::abs(out[i + 3].y - end.y) < tolerance;
  }
  EXPECT_TRUE(found_start);
  EXPECT_TRUE(found_end);
  EXPECT_NEAR(out.front().x, 0.0f, tolerance);
  EXPECT_NEAR(out.front().y, 0.0f, tolerance);
  EXPECT_EQ(out.back(), glm::vec2(0.0f, out.front().y));
}

// Sorted keyframes of any spacing: every Catmull-Rom point lies within the
// animation's keyframe range, at most 0.01 past a segment's end.
TEST(CatmullRomCurveEvaluator, HandleTimesStayWithinTheirSegment) {
  const Points points{{0, 1}, {0.02f, -3}, {0.03f, 5}, {4, 2}, {4.001f, 0}, {9, 9}, {9.5f, -2}};
  const Points out = CatmullRomCurveEvaluator().EvaluateCurve(points, 10, false);
  // Skip the two flat ends; the rest are pieces of the six segments.
  std::size_t i = 1;
  for (std::size_t segment = 0; segment + 1 < points.size(); ++segment) {
    if (segment + 2 == points.size()) {
      EXPECT_EQ(out[i], glm::vec2(10, -2));
      ++i;
    }
    const float start = points[segment].x;
    const float end = points[segment + 1].x;
    ASSERT_EQ(out[i], points[segment]);
    // Walk the pieces up to the one ending at the segment's end keyframe
    // (its time possibly nudged by 0.01).
    while (true) {
      ASSERT_LT(i + 3, out.size());
      for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_GE(out[i + k].x, start - 1e-5f) << "segment " << segment;
        EXPECT_LE(out[i + k].x, end + 0.0101f) << "segment " << segment;
      }
      const glm::vec2 piece_end = out[i + 3];
      i += 4;
      if (piece_end.y == points[segment + 1].y && piece_end.x >= end &&
          piece_end.x <= end + 0.0101f)
        break;
    }
  }
  EXPECT_EQ(i, out.size());
}
}  // namespace
