/*
 * Checks animation curves on a CurvesPlot: sampling with and without wrap, keyframe storage and
 * lookup, the half-frame spacing rule for new keys, hiding and showing control points, the
 * evaluator each curve type uses, and a DoubleProperty taking its value from a curve. The plot
 * makes the curves, and their control points are plot items, so itemCount tells how many handles
 * exist. Keys keep insertion order, but the graph and the samples use them sorted by time. Hidden
 * keys stay with the curve yet drop out of the graph until shown again.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <qcustomplot.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "animation/control_point.h"
#include "animation/curve.h"
#include "animation/curves_plot.h"
#include "animation/linear_curve_evaluator.h"
#include "bezier_curve_evaluator.h"
#include "bspline_curve_evaluator.h"
#include "catmull_rom_curve_evaluator.h"
#include "properties/double_property.h"
#include "value_recorder.h"

namespace {

// A plot at 30 frames per second (tolerance 1/60 s) with one fresh curve.
class CurveTest : public ::testing::Test {
 protected:
  // Frame rate and length are set before the curve is made; the curve reports the plot's length of
  // 10.
  void SetUp() override {
    plot_ = std::make_unique<CurvesPlot>();
    plot_->SetFPS(30);
    plot_->SetAnimationLength(10);
    curve_ = NewCurve();
  }

  // CreateCurveSampler returns a base pointer; the fixture treats it as a Curve.
  Curve* NewCurve() { return static_cast<Curve*>(plot_->CreateCurveSampler()); }

  // The graph's data as (key, value) pairs, in the graph's (sorted) order.
  static std::vector<glm::vec2> GraphData(const Curve& curve) {
    // Reads back the stored polyline, narrowing the graph's doubles to float for comparison.
    std::vector<glm::vec2> data;
    for (auto it = curve.GetGraph()->data()->constBegin();
         it != curve.GetGraph()->data()->constEnd(); ++it) {
      data.emplace_back(static_cast<float>(it->key), static_cast<float>(it->value));
    }
    return data;
  }

  std::unique_ptr<CurvesPlot> plot_;
  Curve* curve_ = nullptr;
};

TEST_F(CurveTest, NewCurveIsFlatZeroWithoutKeyframes) {
  EXPECT_EQ(curve_->GetKeyframeCount(), 0u);
  EXPECT_TRUE(curve_->GetKeyframes().empty());
  EXPECT_EQ(curve_->GetCurveType(), CurveType::Linear);
  EXPECT_FALSE(curve_->GetWrap());
  EXPECT_FALSE(curve_->IsVisible());
  EXPECT_FALSE(curve_->GetGraph()->visible());
  EXPECT_EQ(curve_->GetAnimationLength(), 10u);
  // With no keys every sample is 0, even outside 0..10.
  for (float t : {-1.0f, 0.0f, 3.3f, 10.0f, 12.0f}) EXPECT_EQ(curve_->SampleAt(t), 0.0f) << t;

  // Without keyframes the property keeps its own value.
  DoubleProperty property("Radius", 4.5);
  property.curve_ = curve_;
  property.Evaluate(2.0f);
  EXPECT_EQ(property.Get(), 4.5);
}

TEST_F(CurveTest, LinearSamplesInterpolateTheSortedPolyline) {
  struct Case {
    bool wrap;
    float t;
    float expected;
  };
  // Keys (1, 2) and (3, 6), length 10. With wrap the seam value is
  // (1*6 + 7*2) / (1 + 10 - 3) = 2.5 at 0 and at 10.
  const Case cases[] = {
      {false, -1.0f, 2.0f}, {false, 0.0f, 2.0f}, {false, 0.5f, 2.0f}, {false, 1.0f, 2.0f},
      {false, 2.0f, 4.0f},  {false, 3.0f, 6.0f}, {false, 9.0f, 6.0f}, {false, 12.0f, 6.0f},
      {true, 0.0f, 2.5f},   {true, 0.5f, 2.25f}, {true, 2.0f, 4.0f},  {true, 6.5f, 4.25f},
      {true, 10.0f, 2.5f},  {true, -3.0f, 2.5f}, {true, 11.0f, 2.5f},
  };
  // Added out of time order: the curve sorts the keys before evaluating.
  ASSERT_NE(curve_->AddControlPoint(3.0f, 6.0f), nullptr);
  ASSERT_NE(curve_->AddControlPoint(1.0f, 2.0f), nullptr);
  // Without wrap the ends are flat: 2 before the key at 1 and 6 after the key at 3. With wrap, 6
  // at time 3 falls to 2.5 at 10, so 6.5 gives 6 + (3.5/7)(2.5 - 6) = 4.25; 0.5 is halfway from
  // 2.5 to 2, giving 2.25; times outside 0..10 give 2.5.
  for (const Case& c : cases) {
    curve_->SetWrap(c.wrap);
    EXPECT_FLOAT_EQ(curve_->SampleAt(c.t), c.expected) << "wrap " << c.wrap << " t " << c.t;
  }
}

TEST_F(CurveTest, EvaluatingAPropertyTakesTheCurveValue) {
  curve_->AddControlPoint(1.0f, 2.0f);
  curve_->AddControlPoint(3.0f, 6.0f);
  DoubleProperty property("Radius", 0.0);
  ValueRecorder<double> notices;
  property.value_changed_.Add(&notices, &ValueRecorder<double>::On);
  property.curve_ = curve_;
  // Time 2 is halfway between (1, 2) and (3, 6), giving 4, with a single notice.
  property.Evaluate(2.0f);
  EXPECT_DOUBLE_EQ(property.Get(), 4.0);
  EXPECT_EQ(notices.Count(), 1u);
}

TEST_F(CurveTest, KeyframesKeepInsertionOrder) {
  ControlPoint* late = curve_->AddControlPoint(5.0f, 1.0f);
  ControlPoint* early = curve_->AddControlPoint(2.0f, -1.0f);
  ControlPoint* middle = curve_->AddControlPoint(3.0f, 0.0f);
  const std::vector<Keyframe*> keys = curve_->GetKeyframes();
  ASSERT_EQ(keys.size(), 3u);
  // Insertion order, not time order.
  EXPECT_EQ(keys[0], late);
  EXPECT_EQ(keys[1], early);
  EXPECT_EQ(keys[2], middle);
  EXPECT_EQ(keys[1]->t_, 2.0f);
  EXPECT_EQ(keys[1]->value_, -1.0f);
  EXPECT_EQ(curve_->GetKeyframeCount(), 3u);
}

TEST_F(CurveTest, AddingWithinHalfAFrameIsRefused) {
  ASSERT_NE(curve_->AddControlPoint(1.0f, 2.0f), nullptr);
  const int items = plot_->itemCount();
  // At 30 fps half a frame is 1/60, about 0.0167 s, so 1.01 and 0.99 both fall within it of 1 and
  // are refused with nullptr; a refused add makes no plot item.
  EXPECT_EQ(curve_->AddControlPoint(1.01f, 5.0f), nullptr);
  EXPECT_EQ(curve_->AddControlPoint(0.99f, 5.0f), nullptr);
  EXPECT_EQ(plot_->itemCount(), items);
  EXPECT_EQ(curve_->GetKeyframeCount(), 1u);
  // One frame away is another frame.
  EXPECT_NE(curve_->AddControlPoint(1.0f + 1.0f / 30.0f, 5.0f), nullptr);

  // Hidden keys block their frame too, and other curves are independent.
  ControlPoint* hidden = curve_->AddControlPoint(4.0f, 0.0f);
  curve_->HideControlPoint(hidden);
  // The hidden key at 4 still blocks its frame, yet a new curve accepts a key there.
  EXPECT_EQ(curve_->AddControlPoint(4.0f, 1.0f), nullptr);
  EXPECT_NE(NewCurve()->AddControlPoint(4.0f, 1.0f), nullptr);
}

TEST_F(CurveTest, ControlPointHandleSitsAtItsKey) {
  ControlPoint* point = curve_->AddControlPoint(2.0f, 3.0f);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetCurve(), curve_);
  EXPECT_EQ(point->GetCenter()->coords(), QPointF(2.0, 3.0));
  // Handles are drawn on the overlay layer.
  EXPECT_EQ(point->layer()->name(), "overlay");
  EXPECT_TRUE(point->selectable());
  EXPECT_EQ(point->brush().color(), QColor(255, 122, 0));
  EXPECT_EQ(point->selectedBrush().color(), QColor(122, 255, 0));
  EXPECT_EQ(point->selectedPen().color(), QColor(Qt::red));
  EXPECT_EQ(point->selectedPen().width(), 3);

  // Set moves key and handle but leaves regeneration to the caller.
  point->Set(4.0f, -1.0f);
  EXPECT_EQ(point->t_, 4.0f);
  EXPECT_EQ(point->value_, -1.0f);
  EXPECT_EQ(point->GetCenter()->coords(), QPointF(4.0, -1.0));
  // Before GenerateCurve the sample still uses the old key (2, 3), whose flat end gives 3; after
  // it, the moved key (4, -1) gives -1.
  EXPECT_FLOAT_EQ(curve_->SampleAt(5.0f), 3.0f);
  curve_->GenerateCurve();
  EXPECT_FLOAT_EQ(curve_->SampleAt(5.0f), -1.0f);
}

TEST_F(CurveTest, SetKeyframesCreatesOnePointPerPairAndReplacesOldOnes) {
  const int bare_items = plot_->itemCount();
  curve_->AddControlPoint(7.0f, 7.0f);
  curve_->HideControlPoint(curve_->AddControlPoint(8.0f, 8.0f));
  // One visible and one hidden point exist before SetKeyframes; both are replaced.
  curve_->SetVisible(true);

  // Pairs are taken as given: no tolerance test, no snapping.
  curve_->SetKeyframes({1.0f, 1.001f, 4.0f}, {0.0f, 1.0f, 3.0f});
  EXPECT_EQ(curve_->GetKeyframeCount(), 3u);
  EXPECT_TRUE(curve_->GetHiddenPoints().empty());
  // Back to bare plus three: the old points are removed as plot items.
  EXPECT_EQ(plot_->itemCount(), bare_items + 3);
  const std::vector<Keyframe*> keys = curve_->GetKeyframes();
  EXPECT_EQ(keys[1]->t_, 1.001f);
  for (ControlPoint* point : curve_->GetVisiblePoints()) EXPECT_TRUE(point->visible());
  // Past the last key (4, 3) the flat end gives 3.
  EXPECT_FLOAT_EQ(curve_->SampleAt(9.0f), 3.0f);

  // A fresh invisible curve gets invisible points.
  Curve* other = NewCurve();
  other->SetKeyframes({2.0f}, {5.0f});
  // New points take the curve's visibility, which here is off.
  EXPECT_FALSE(other->GetVisiblePoints().front()->visible());
  EXPECT_FALSE(other->GetGraph()->visible());
  EXPECT_FLOAT_EQ(other->SampleAt(0.0f), 5.0f);
}

TEST_F(CurveTest, SetKeyframesWithMismatchedSizesAsserts) {
  // The threadsafe style re-executes the test binary in the child instead of forking the current
  // process, which already runs threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern matches the assertion text, with the parentheses escaped.
  EXPECT_DEATH(curve_->SetKeyframes({1.0f, 2.0f}, {1.0f}), "t.size\\(\\) == y.size\\(\\)");
}

TEST_F(CurveTest, EachCurveTypeUsesItsEvaluator) {
  struct Case {
    CurveType type;
    const std::type_info& evaluator;
  };
  const Case cases[] = {
      {CurveType::Linear, typeid(LinearCurveEvaluator)},
      {CurveType::Bezier, typeid(BezierCurveEvaluator)},
      {CurveType::BSpline, typeid(BSplineCurveEvaluator)},
      {CurveType::CatmullRom, typeid(CatmullRomCurveEvaluator)},
  };
  const std::vector<float> times = {6.0f, 1.0f, 2.5f, 4.0f, 8.0f};
  const std::vector<float> values = {-2.0f, 3.0f, 5.0f, 0.0f, 1.0f};
  // Keys are given out of time order; the expected polyline is computed from the same keys sorted
  // by time.
  curve_->SetKeyframes(times, values);
  std::vector<glm::vec2> sorted;
  for (std::size_t i = 0; i < times.size(); ++i) sorted.emplace_back(times[i], values[i]);
  std::sort(sorted.begin(), sorted.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });

  for (bool wrap : {false, true}) {
    for (const Case& c : cases) {
      CurveEvaluator* evaluator = Curve::GetCurveEvaluator(c.type);
      ASSERT_NE(evaluator, nullptr);
      EXPECT_EQ(typeid(*evaluator), c.evaluator);

      curve_->SetWrap(wrap);
      curve_->SetCurveType(c.type);
      EXPECT_EQ(curve_->GetCurveType(), c.type);
      // 10.0 is the animation length.
      std::vector<glm::vec2> expected = evaluator->EvaluateCurve(sorted, 10.0, wrap);
      std::vector<glm::vec2> actual = GraphData(*curve_);
      // Equal keys may come in either order; compare as sorted multisets.
      auto by_key_then_value = [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
      };
      std::sort(expected.begin(), expected.end(), by_key_then_value);
      std::sort(actual.begin(), actual.end(), by_key_then_value);
      EXPECT_EQ(actual, expected) << "type " << static_cast<int>(c.type) << " wrap " << wrap;
      // The stored graph must also come in non-decreasing key order.
      for (std::size_t i = 1; i < GraphData(*curve_).size(); ++i) {
        EXPECT_LE(GraphData(*curve_)[i - 1].x, GraphData(*curve_)[i].x);
      }
    }
  }
}

TEST_F(CurveTest, ShorteningTheLengthDropsKeysBeyondIt) {
  plot_->SetAnimationLength(20);
  ControlPoint* at5 = curve_->AddControlPoint(5.0f, 1.0f);
  curve_->AddControlPoint(6.0f, 2.0f);
  curve_->AddControlPoint(7.0f, 3.0f);
  ControlPoint* at2 = curve_->AddControlPoint(2.0f, 4.0f);
  ControlPoint* hidden = curve_->AddControlPoint(9.0f, 5.0f);
  curve_->HideControlPoint(hidden);
  const int items = plot_->itemCount();

  // Length 5 drops the keys at 6 and 7 and the hidden one at 9, three plot items; the key at
  // exactly 5 stays.
  plot_->SetAnimationLength(5);
  EXPECT_EQ(curve_->GetAnimationLength(), 5u);
  // The remaining points keep insertion order.
  EXPECT_EQ(curve_->GetVisiblePoints(), (std::vector<ControlPoint*>{at5, at2}));
  EXPECT_TRUE(curve_->GetHiddenPoints().empty());
  EXPECT_EQ(plot_->itemCount(), items - 3);
  // The polyline ends at the new length.
  EXPECT_FLOAT_EQ(static_cast<float>(curve_->GetGraph()->data()->at(
                      curve_->GetGraph()->data()->size() - 1)->key),
                  5.0f);
}

TEST_F(CurveTest, HidingAKeyTakesItOutOfTheCurveUntilShown) {
  curve_->SetVisible(true);
  curve_->AddControlPoint(1.0f, 0.0f);
  ControlPoint* middle = curve_->AddControlPoint(2.0f, 10.0f);
  curve_->AddControlPoint(3.0f, 0.0f);
  EXPECT_FLOAT_EQ(curve_->SampleAt(2.0f), 10.0f);

  curve_->HideControlPoint(middle);
  // With the middle hidden, time 2 lies between (1, 0) and (3, 0), so the sample is 0.
  EXPECT_FLOAT_EQ(curve_->SampleAt(2.0f), 0.0f);
  EXPECT_EQ(curve_->GetKeyframeCount(), 2u);
  EXPECT_FALSE(middle->visible());
  EXPECT_EQ(curve_->GetHiddenPoints().count(middle), 1u);
  curve_->HideControlPoint(middle);  // already hidden: no change
  EXPECT_EQ(curve_->GetHiddenPoints().size(), 1u);

  curve_->ShowControlPoint(middle);
  EXPECT_FLOAT_EQ(curve_->SampleAt(2.0f), 10.0f);
  EXPECT_TRUE(middle->visible());
  EXPECT_EQ(curve_->GetVisiblePoints().back(), middle);  // re-appended
  curve_->ShowControlPoint(middle);  // already visible: no change
  EXPECT_EQ(curve_->GetKeyframeCount(), 3u);
}

TEST_F(CurveTest, SetVisibleShowsGraphAndVisiblePointsOnly) {
  ControlPoint* shown = curve_->AddControlPoint(1.0f, 0.0f);
  ControlPoint* hidden = curve_->AddControlPoint(2.0f, 0.0f);
  curve_->HideControlPoint(hidden);
  // A new curve is invisible, and so are points added to it.
  EXPECT_FALSE(shown->visible());

  curve_->SetVisible(true);
  EXPECT_TRUE(curve_->GetGraph()->visible());
  EXPECT_TRUE(shown->visible());
  EXPECT_FALSE(hidden->visible());

  shown->setSelected(true);
  curve_->SetVisible(false);
  EXPECT_FALSE(curve_->GetGraph()->visible());
  EXPECT_FALSE(shown->visible());
  EXPECT_FALSE(shown->selected());  // a hidden curve's keys are out of reach of plot commands
}

TEST_F(CurveTest, FindsPointsByTimeVisibleFirst) {
  ControlPoint* a = curve_->AddControlPoint(1.0f, 0.0f);
  ControlPoint* b = curve_->AddControlPoint(2.0f, 0.0f);
  curve_->HideControlPoint(b);
  // Lookup accepts a time within half a frame, so 1.01 finds the key at 1.
  EXPECT_EQ(curve_->GetControlPoint(1.01f), a);
  EXPECT_EQ(curve_->GetControlPoint(2.0f), b);  // hidden points are found too
  EXPECT_EQ(curve_->GetControlPoint(1.5f), nullptr);

  EXPECT_EQ(curve_->GetOverlappingPoint(a), nullptr);
  a->Set(2.005f, 0.0f);
  // 2.005 lies within 1/60 of b's time 2.
  EXPECT_EQ(curve_->GetOverlappingPoint(a), b);
  EXPECT_EQ(curve_->GetOverlappingPoint(b), a);  // visible list searched before hidden set
}

TEST_F(CurveTest, RectangleQueryIsInclusiveAndSkipsHiddenPoints) {
  ControlPoint* inside = curve_->AddControlPoint(2.0f, 1.0f);
  ControlPoint* on_corner = curve_->AddControlPoint(4.0f, 3.0f);
  ControlPoint* on_bottom = curve_->AddControlPoint(3.0f, -1.0f);
  curve_->AddControlPoint(5.0f, 1.0f);  // right of the rectangle
  curve_->AddControlPoint(3.5f, 3.5f);  // above it
  ControlPoint* hidden = curve_->AddControlPoint(2.5f, 0.0f);
  curve_->HideControlPoint(hidden);

  // Time 2 to 4, values -1 to 3 (top edge is the largest value).
  const QRectF r(2.0, 3.0, 2.0, 4.0);
  // Every edge is inclusive: on_corner at (4, 3) and on_bottom at value -1 are returned; the
  // hidden point inside is not, and results come in insertion order.
  EXPECT_EQ(curve_->GetControlPoints(r),
            (std::vector<ControlPoint*>{inside, on_corner, on_bottom}));
}

TEST_F(CurveTest, RemovingPointsDeletesOnlyOwnPoints) {
  ControlPoint* visible = curve_->AddControlPoint(1.0f, 0.0f);
  ControlPoint* hidden = curve_->AddControlPoint(2.0f, 0.0f);
  curve_->HideControlPoint(hidden);
  Curve* other = NewCurve();
  ControlPoint* foreign = other->AddControlPoint(3.0f, 0.0f);
  const int items = plot_->itemCount();

  // nullptr and another curve's point are ignored.
  curve_->RemoveControlPoint(nullptr);
  curve_->RemoveControlPoint(foreign);  // not this curve's: untouched
  EXPECT_EQ(plot_->itemCount(), items);
  EXPECT_EQ(other->GetKeyframeCount(), 1u);

  curve_->RemoveControlPoint(visible);
  curve_->RemoveControlPoint(hidden);
  // Both the visible and the hidden point are removed as plot items.
  EXPECT_EQ(plot_->itemCount(), items - 2);
  EXPECT_EQ(curve_->GetKeyframeCount(), 0u);
  EXPECT_TRUE(curve_->GetHiddenPoints().empty());
}

TEST(LinearCurveEvaluatorTest, FlatEndsOrSeam) {
  struct Case {
    std::vector<glm::vec2> points;
    bool wrap;
    std::vector<glm::vec2> expected;
  };
  // Output lists the given points first, then end points at 0 and 10. Flat ends copy the nearest
  // key; with wrap the seam value (1*6 + 7*2)/8 = 2.5 goes at both ends. A single key gives its
  // value at both ends either way.
  const Case cases[] = {
      {{{1, 2}, {3, 6}}, false, {{1, 2}, {3, 6}, {0, 2}, {10, 6}}},
      {{{1, 2}, {3, 6}}, true, {{1, 2}, {3, 6}, {0, 2.5f}, {10, 2.5f}}},
      {{{4, 7}}, false, {{4, 7}, {0, 7}, {10, 7}}},
      {{{4, 7}}, true, {{4, 7}, {0, 7}, {10, 7}}},
      // Keys on both ends: no room for a seam, the first value is taken.
      {{{0, 1}, {10, 5}}, true, {{0, 1}, {10, 5}, {0, 1}, {10, 1}}},
  };
  LinearCurveEvaluator evaluator;
  for (const Case& c : cases) {
    const std::vector<glm::vec2> out = evaluator.EvaluateCurve(c.points, 10.0, c.wrap);
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_FLOAT_EQ(out[i].x, c.expected[i].x) << i;
      EXPECT_FLOAT_EQ(out[i].y, c.expected[i].y) << i;
    }
  }
}

}  // namespace
