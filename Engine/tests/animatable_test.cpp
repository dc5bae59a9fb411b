/*
 * Tests how animatable properties take values from a curve. Evaluate changes a property only when
 * a curve with keyframes is set, and notifies only when the value actually changes. A range
 * property stores a value above its maximum, an animated vector child updates the whole vector
 * with a single notice, and CopyFrom leaves the curve behind. The curve-type word tables
 * round-trip. FlatCurve stands in for a real curve: it returns a fixed value and records each
 * sampling time.
 */
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <vector>

#include "curve_sampler.h"
#include "properties/double_property.h"
#include "properties/range_property.h"
#include "properties/vec3_property.h"
#include "value_recorder.h"

namespace {

// A curve of constant value with a settable keyframe count; records the times it was sampled at.
class FlatCurve : public CurveSampler {
 public:
  FlatCurve(float value, unsigned int keyframes) : value_(value), keyframes_(keyframes) {}
  // SampleAt is const, so the time record must be mutable.
  float SampleAt(float t) const override {
    samples_.push_back(t);
    return value_;
  }
  std::vector<Keyframe*> GetKeyframes() const override { return {}; }
  unsigned int GetKeyframeCount() override { return keyframes_; }
  // The keyframe count follows the number of times given; the values are ignored.
  void SetKeyframes(const std::vector<float>& t, const std::vector<float>&) override {
    keyframes_ = static_cast<unsigned int>(t.size());
  }
  CurveType GetCurveType() override { return CurveType::Linear; }
  void SetCurveType(CurveType) override {}
  bool GetWrap() override { return false; }
  void SetWrap(bool) override {}

  mutable std::vector<float> samples_;

 private:
  float value_;
  unsigned int keyframes_;
};

// One Evaluate scenario: whether a curve is set, its value and keyframe count, the starting value,
// the expected value and the expected number of value_changed_ notices.
struct EvaluateCase {
  const char* name;
  bool has_curve;
  float curve_value;
  unsigned int keyframes;
  double initial;
  double want;
  size_t notices;
};

class AnimatableEvaluate : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(AnimatableEvaluate, DoubleProperty) {
  const EvaluateCase& c = GetParam();
  FlatCurve curve(c.curve_value, c.keyframes);
  DoubleProperty d("d", c.initial);
  ValueRecorder<double> seen;
  d.value_changed_.Add(&seen, &ValueRecorder<double>::On);
  if (c.has_curve) d.curve_ = &curve;
  d.animate_ = false;  // Evaluate leaves this flag to its caller
  d.Evaluate(1.5f);
  EXPECT_EQ(d.Get(), c.want);
  EXPECT_EQ(d.GetValue(), c.want);
  EXPECT_EQ(seen.values.size(), c.notices);
  // The sampling time is checked only for cases that notify. "current value" samples too, but
  // sends no notice.
  if (c.notices > 0) {
    EXPECT_EQ(curve.samples_, std::vector<float>{1.5f});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatableEvaluate,
    ::testing::Values(
        EvaluateCase{"no curve", false, 9.0f, 3, 2.0, 2.0, 0},
        EvaluateCase{"no keyframes", true, 9.0f, 0, 2.0, 2.0, 0},
        EvaluateCase{"new value", true, 9.0f, 3, 2.0, 9.0, 1},
        EvaluateCase{"current value", true, 0.5f, 1, 0.5, 0.5, 0},
        EvaluateCase{"float widened", true, 0.1f, 1, 0.0, static_cast<double>(0.1f), 1}),
    [](const ::testing::TestParamInfo<EvaluateCase>& info) {
      // Case names become test names, which cannot hold spaces, so spaces turn into underscores.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// The range is 0 to 10, yet the curve's 50 is stored as it is, with one notice.
TEST(Animatable, RangeValueAboveMaxIsStored) {
  FlatCurve curve(50.0f, 2);
  RangeProperty r("r", 0.0, 10.0, 5.0, 1.0);
  r.curve_ = &curve;
  ValueRecorder<double> seen;
  r.value_changed_.Add(&seen, &ValueRecorder<double>::On);
  r.Evaluate(0.0f);
  EXPECT_EQ(r.Get(), 50.0);
  EXPECT_EQ(seen.values, std::vector<double>{50.0});
}

// Only x is animated. The vector is notified once with all three components, y and z unchanged.
TEST(Animatable, VectorChildEvaluationUpdatesTheWholeOnce) {
  FlatCurve curve(4.0f, 2);
  Vec3Property vec("Position", glm::vec3(1, 2, 3));
  ValueRecorder<glm::vec3> seen;
  vec.value_changed_.Add(&seen, &ValueRecorder<glm::vec3>::On);
  vec.GetPropertyX()->curve_ = &curve;
  vec.GetPropertyX()->Evaluate(0.5f);
  EXPECT_EQ(vec.Get(), glm::vec3(4, 2, 3));
  EXPECT_EQ(seen.values, std::vector<glm::vec3>{glm::vec3(4, 2, 3)});
}

// CopyFrom copies the value (0.5 for the range) but leaves the target's curve_ null.
TEST(Animatable, CopyFromNeverCopiesTheCurve) {
  FlatCurve curve(1.0f, 1);
  DoubleProperty source("s", 3.0), target("t", 0.0);
  source.curve_ = &curve;
  target.CopyFrom(&source);
  EXPECT_EQ(target.curve_, nullptr);
  RangeProperty r_source("s", 0, 1, 0.5, 0.1), r_target("t", 0, 1, 0.0, 0.1);
  r_source.curve_ = &curve;
  r_target.CopyFrom(&r_source);
  EXPECT_EQ(r_target.curve_, nullptr);
  EXPECT_EQ(r_target.Get(), 0.5);
}

TEST(CurveSampler, TypeWordsRoundTripAndUnknownWordsReadAsLinear) {
  // Each curve type paired with the word that names it in both tables.
  const std::pair<CurveType, const char*> words[] = {{CurveType::Linear, "Linear"},
                                                      {CurveType::Bezier, "Bezier"},
                                                      {CurveType::BSpline, "BSpline"},
                                                      {CurveType::CatmullRom, "CatmullRom"}};
  auto to_string = CurveSampler::TypeToString();
  auto to_type = CurveSampler::StringToType();
  EXPECT_EQ(to_string.size(), 4u);
  EXPECT_EQ(to_type.size(), 4u);
  for (const auto& word : words) {
    EXPECT_EQ(to_string[word.first], word.second);
    EXPECT_EQ(to_type[word.second], word.first);
  }
  EXPECT_EQ(static_cast<int>(CurveType::CatmullRom), 3);
  // Lower case and a longer spelling are not accepted words; both read as Linear.
  EXPECT_EQ(to_type["catmullrom"], CurveType::Linear);
  EXPECT_EQ(to_type["Catmull-Rom Spline"], CurveType::Linear);
  EXPECT_EQ(CurveSampler::StringToType().size(), 4u);  // each call hands out a fresh copy
}

}  // namespace
