/*
 * Checks the scalar value properties (double, range, int, choice, boolean, file and 4x4 matrix)
 * through Set, notices, flags and CopyFrom. Each test builds its properties on the stack and
 * attaches ValueRecorder listeners to value_changed_ or hidden_changed_ before acting. Double and
 * range properties are held to a fixed change threshold of 2^-52, while the other kinds notify on
 * every Set. The locked, hidden, notify and animate flags are checked for their defaults, for
 * silencing notices and for being carried by CopyFrom. Debug builds also check that a setter of
 * the wrong type asserts.
 */
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "properties/boolean_property.h"
#include "properties/choice_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/range_property.h"
#include "value_recorder.h"

namespace {

// 2^-52 is the gap between 1.0 and the next larger double, so 1.0 + kEps and 1.0 - kEps are both
// exactly representable and lie exactly kEps from 1.0, right on the threshold.
const double kEps = std::ldexp(1.0, -52);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row: the two flags say whether each kind reports a change for the move from initial to next.
// The name becomes the test's suffix, so it must be a valid identifier.
struct ChangeCase {
  const char* name;
  double initial;
  double next;
  bool double_changes;  // DoubleProperty: change when |a - b| > 2^-52
  bool range_changes;   // RangeProperty: change when |a - b| >= 2^-52
};

class ChangeTestThreshold : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTestThreshold, DoubleAndRangeDifferAtExactlyTwoToTheMinus52) {
  const ChangeCase& c = GetParam();
  DoubleProperty d("d", c.initial);
  // The bounds are wide enough that the constructor's repair leaves every finite initial value as
  // given.
  RangeProperty r("r", -1e30, 1e30, c.initial, 0.1);
  ValueRecorder<double> d_seen, r_seen;
  d.value_changed_.Add(&d_seen, &ValueRecorder<double>::On);
  r.value_changed_.Add(&r_seen, &ValueRecorder<double>::On);
  d.Set(c.next);
  r.Set(c.next);

  // ASSERT rather than EXPECT, because the reads of values[0] below rely on this count.
  ASSERT_EQ(d_seen.values.size(), c.double_changes ? 1u : 0u);
  ASSERT_EQ(r_seen.values.size(), c.range_changes ? 1u : 0u);
  // When no change is reported, the property must keep the old value, so a step below the
  // threshold is dropped rather than stored silently. For example, 1.0 to 1.0 + kEps leaves d at
  // 1.0 but moves r to 1.0 + kEps.
  const double d_expected = c.double_changes ? c.next : c.initial;
  const double r_expected = c.range_changes ? c.next : c.initial;
  // NaN never compares equal, not even to itself, so EXPECT_EQ cannot check it. Every row whose
  // expected value is NaN also expects a notice, so values[0] exists.
  if (std::isnan(d_expected)) {
    EXPECT_TRUE(std::isnan(d.Get()));
    EXPECT_TRUE(std::isnan(d_seen.values[0]));
  } else {
    EXPECT_EQ(d.Get(), d_expected);
    if (c.double_changes) {
      EXPECT_EQ(d_seen.values[0], c.next);
    }
  }
  if (std::isnan(r_expected)) {
    EXPECT_TRUE(std::isnan(r.Get()));
  } else {
    EXPECT_EQ(r.Get(), r_expected);
  }
}

// Rows with NaN on either side count as a change for both kinds. ZeroToHalfEpsilon moves by 2^-53,
// which is below both thresholds. ZeroToMinusTwoEpsilon shows that a step downward is measured by
// its size.
INSTANTIATE_TEST_SUITE_P(
    Values, ChangeTestThreshold,
    ::testing::Values(ChangeCase{"Same", 1.0, 1.0, false, false},
                      ChangeCase{"EpsilonAbove", 1.0, 1.0 + kEps, false, true},
                      ChangeCase{"TwoEpsilonsAbove", 1.0, 1.0 + 2 * kEps, true, true},
                      ChangeCase{"EpsilonBelow", 1.0, 1.0 - kEps, false, true},
                      ChangeCase{"ZeroToEpsilon", 0.0, kEps, false, true},
                      ChangeCase{"ZeroToHalfEpsilon", 0.0, kEps / 2, false, false},
                      ChangeCase{"ZeroToMinusTwoEpsilon", 0.0, -2 * kEps, true, true},
                      // absolute, not relative: tiny values are equal, big ones never are
                      ChangeCase{"TinyValues", 1e-20, 2e-20, false, false},
                      ChangeCase{"BigValues", 1e10, 1e10 + 1e-5, true, true},
                      ChangeCase{"NumberToNaN", 1.0, kNaN, true, true},
                      ChangeCase{"NaNToNaN", kNaN, kNaN, true, true},
                      ChangeCase{"NaNToNumber", kNaN, 1.0, true, true}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// want_* are the bounds and the value the constructor is expected to end with.
struct RangeRepairCase {
  double min, max, value;
  double want_min, want_max, want_value;
};

// Bounds are repaired first, then the value is clamped into them. For {5, 2, 7}, max is raised to
// 5, giving [5, 5], and 7 is then clamped to 5. For {0, 10, -1}, the bounds stand and the value
// becomes 0. The step is stored unchanged.
TEST(RangeProperty, ConstructorRepairsBoundsThenValue) {
  const RangeRepairCase cases[] = {
      {5, 2, 0, 5, 5, 5},  {5, 2, 7, 5, 5, 5},     {0, 10, -1, 0, 10, 0},
      {0, 10, 11, 0, 10, 10}, {0, 10, 3, 0, 10, 3}, {-2, -2, 1, -2, -2, -2},
  };
  for (const auto& c : cases) {
    RangeProperty r("r", c.min, c.max, c.value, 0.25);
    EXPECT_EQ(r.GetMin(), c.want_min) << c.min << " " << c.max << " " << c.value;
    EXPECT_EQ(r.GetMax(), c.want_max) << c.min << " " << c.max << " " << c.value;
    EXPECT_EQ(r.Get(), c.want_value) << c.min << " " << c.max << " " << c.value;
    EXPECT_EQ(r.GetStep(), 0.25);
  }
}

// Unlike the constructor, Set stores and reports out-of-range values exactly as given, so [0, 10]
// binds only what the constructor received.
TEST(RangeProperty, SetDoesNotClamp) {
  RangeProperty r("r", 0, 10, 5, 1);
  ValueRecorder<double> seen;
  r.value_changed_.Add(&seen, &ValueRecorder<double>::On);
  r.Set(100);
  r.Set(-50);
  EXPECT_EQ(r.Get(), -50);
  EXPECT_EQ(seen.values, (std::vector<double>{100, -50}));
}

// With non_negative set, any negative value, INT_MIN included, is stored as 0, and the notice
// carries the stored 0 rather than the value passed in. Each case starts from 7 and expects
// exactly one notice.
TEST(IntProperty, NonNegativeStoresZeroForNegativeValues) {
  struct Case {
    bool non_negative;
    int set;
    int stored;
  };
  const Case cases[] = {{true, -3, 0}, {false, -3, -3}, {true, 4, 4}, {true, 0, 0},
                        {true, std::numeric_limits<int>::min(), 0}};
  for (const Case& c : cases) {
    IntProperty p("i", c.non_negative, 7);
    ValueRecorder<int> seen;
    p.value_changed_.Add(&seen, &ValueRecorder<int>::On);
    p.Set(c.set);
    EXPECT_EQ(p.Get(), c.stored);
    EXPECT_EQ(seen.values, std::vector<int>{c.stored});
  }
  // The constructor takes the value unchecked.
  EXPECT_EQ(IntProperty("i", true, -5).Get(), -5);
}

// Any index outside [0, size), including negatives and INT_MIN, becomes the last index: with six
// labels, 9, 6 and -1 all store 5. The notice carries the stored index, and GetLabel reads the
// label at it.
TEST(ChoiceProperty, OutOfRangeIndexSelectsTheLastLabel) {
  const std::vector<std::string> labels = {"0", "1", "2", "3", "4", "5"};
  struct Case {
    int set;
    int stored;
  };
  const Case cases[] = {{9, 5}, {-1, 5}, {6, 5}, {5, 5}, {0, 0}, {3, 3},
                        {std::numeric_limits<int>::min(), 5}};
  for (const Case& c : cases) {
    ChoiceProperty p("c", labels, 2);
    ValueRecorder<int> seen;
    p.value_changed_.Add(&seen, &ValueRecorder<int>::On);
    p.Set(c.set);
    EXPECT_EQ(p.Get(), c.stored) << c.set;
    EXPECT_EQ(p.GetLabel(), labels[static_cast<std::size_t>(c.stored)]);
    EXPECT_EQ(seen.values, std::vector<int>{c.stored});
  }
}

// With no labels, the last index is 0 - 1 = -1. So Get reads -1 although 0 was passed, GetLabel
// gives an empty string, and Set(3) stores and reports -1.
TEST(ChoiceProperty, EmptyLabelListReadsAsMinusOne) {
  ChoiceProperty p("c", {}, 0);
  EXPECT_EQ(p.Get(), -1);
  EXPECT_EQ(p.GetLabel(), "");
  ValueRecorder<int> seen;
  p.value_changed_.Add(&seen, &ValueRecorder<int>::On);
  p.Set(3);
  EXPECT_EQ(seen.values, std::vector<int>{-1});
  EXPECT_TRUE(p.GetChoices().empty());
}

// The constructor keeps an out-of-range index as given; only Set clamps it. GetLabel gives an
// empty string for an index that has no label.
TEST(ChoiceProperty, ConstructorIndexOutsideTheLabelsReadsNoLabel) {
  ChoiceProperty p("c", {"a", "b"}, 7);
  EXPECT_EQ(p.Get(), 7);
  EXPECT_EQ(p.GetLabel(), "");
}

// Sets the same value twice on each kind and counts the notices.
struct RepeatCase {
  const char* kind;
  std::function<int()> set_twice;  // returns the number of notices
  // How many notices the two equal Sets are expected to produce.
  int notices;
};

// Attaches a local recorder, sets the same value twice and counts the notices. The recorder is
// removed before it is destroyed, because the same property is set again by later cases.
template <typename P, typename V>
int SetTwice(P& property, V value) {
  ValueRecorder<V> seen;
  property.value_changed_.Add(&seen, &ValueRecorder<V>::On);
  property.Set(value);
  property.Set(value);
  property.value_changed_.Remove(&seen, &ValueRecorder<V>::On);
  return static_cast<int>(seen.values.size());
}

// The non-real kinds notify on every Set, so two equal Sets give two notices. Double and range
// ignore an unchanged value. "double, new value" moves d from 0.5 to 0.75, giving one notice and
// then none. "double, same value" finds d already at 0.75 and gets no notice, so it depends on
// running after the row before it.
TEST(ValueProperties, OnlyRealValuedKindsIgnoreAnUnchangedValue) {
  BooleanProperty b("b", true);
  IntProperty i("i", false, 3);
  ChoiceProperty c("c", {"x", "y"}, 1);
  FileProperty f("f", FileType::Image, "a.png");
  Mat4Property m("m", glm::mat4(1.0f));
  DoubleProperty d("d", 0.5);
  RangeProperty r("r", 0, 1, 0.5, 0.1);
  const RepeatCase cases[] = {
      {"bool", [&] { return SetTwice(b, true); }, 2},
      {"int", [&] { return SetTwice(i, 3); }, 2},
      {"choice", [&] { return SetTwice(c, 1); }, 2},
      {"file", [&] { return SetTwice(f, std::string("a.png")); }, 2},
      {"mat4", [&] { return SetTwice(m, glm::mat4(1.0f)); }, 2},
      {"double, new value", [&] { return SetTwice(d, 0.75); }, 1},
      {"double, same value", [&] { return SetTwice(d, 0.75); }, 0},
      {"range, new value", [&] { return SetTwice(r, 0.25); }, 1},
  };
  // Rows run in array order, which the two double rows rely on.
  for (const RepeatCase& rc : cases) EXPECT_EQ(rc.set_twice(), rc.notices) << rc.kind;
}

// With notify off, Set and SetHidden still store their values but send nothing, and turning notify
// back on replays nothing. The later Set(3.0) also shows that a locked property still accepts Set
// and still notifies.
TEST(ValueProperties, NotifyOffStoresSilentlyAndNothingIsReplayed) {
  DoubleProperty d("d", 0.0);
  ValueRecorder<double> values;
  ValueRecorder<bool> hidden;
  d.value_changed_.Add(&values, &ValueRecorder<double>::On);
  d.hidden_changed_.Add(&hidden, &ValueRecorder<bool>::On);
  d.SetNotify(false);
  d.Set(2.0);
  d.SetHidden(true);
  d.SetLocked(true);
  EXPECT_EQ(d.Get(), 2.0);
  EXPECT_TRUE(d.IsHidden());
  d.SetNotify(true);
  EXPECT_TRUE(values.values.empty());
  EXPECT_TRUE(hidden.values.empty());
  d.Set(3.0);
  EXPECT_EQ(values.values, std::vector<double>{3.0});
}

// SetHidden(false) on an already visible property is silent, as is a second SetHidden(true); only
// the two real flips are reported.
TEST(ValueProperties, SetHiddenNotifiesOnlyOnChange) {
  BooleanProperty b("b", false);
  ValueRecorder<bool> hidden;
  b.hidden_changed_.Add(&hidden, &ValueRecorder<bool>::On);
  b.SetHidden(false);
  b.SetHidden(true);
  b.SetHidden(true);
  b.SetHidden(false);
  EXPECT_EQ(hidden.values, (std::vector<bool>{true, false}));
}

// Mangler::On takes the path by value and changes only its own copy. The second listener and the
// property therefore still hold the unchanged path.
TEST(FileProperty, EachListenerGetsItsOwnPath) {
  struct Mangler {
    std::vector<std::string> seen;
    void On(std::string path) {
      seen.push_back(path);
      path += "!";
    }
  };
  Mangler listeners[2];
  FileProperty f("f", FileType::Mesh, "");
  for (Mangler& m : listeners) f.value_changed_.Add(&m, &Mangler::On);
  f.Set("meshes/cube.obj");
  EXPECT_EQ(listeners[0].seen, std::vector<std::string>{"meshes/cube.obj"});
  EXPECT_EQ(listeners[1].seen, std::vector<std::string>{"meshes/cube.obj"});
  EXPECT_EQ(f.Get(), "meshes/cube.obj");
  EXPECT_EQ(f.GetFileType(), FileType::Mesh);
}

// Listens to both sets of a property; a CopyFrom must reach neither.
struct Silence {
  ValueRecorder<bool> hidden;
  int values = 0;
  // Counts value notices without keeping the values.
  void OnAny(double) { ++values; }
};

// Every flag of the source is away from its default. CopyFrom brings the value, locked, hidden,
// notify and animate_ across and keeps the target's own name. The target's listeners hear neither
// a value notice nor a hidden notice.
TEST(ValueProperties, CopyFromCopiesValueAndFlagsSilently) {
  DoubleProperty source("source", 4.0);
  source.SetLocked(true);
  source.SetHidden(true);
  source.SetNotify(false);
  source.animate_ = false;
  DoubleProperty target("target", 1.0);
  Silence silence;
  target.value_changed_.Add(&silence, &Silence::OnAny);
  target.hidden_changed_.Add(&silence.hidden, &ValueRecorder<bool>::On);

  target.CopyFrom(&source);
  EXPECT_EQ(target.Get(), 4.0);
  EXPECT_TRUE(target.IsLocked());
  EXPECT_TRUE(target.IsHidden());
  EXPECT_FALSE(target.IsNotifying());
  EXPECT_FALSE(target.animate_);
  EXPECT_EQ(target.GetName(), "target");
  EXPECT_EQ(silence.values, 0);
  EXPECT_TRUE(silence.hidden.values.empty());
}

// Copying from another kind or from null changes nothing, not even the flags: d keeps 1.0 and
// stays unlocked although i is locked. A RangeProperty, though it holds a double, counts as
// another kind for DoubleProperty.
TEST(ValueProperties, CopyFromIgnoresNullAndOtherKinds) {
  DoubleProperty d("d", 1.0);
  IntProperty i("i", false, 9);
  RangeProperty r("r", 0, 10, 2, 1);
  i.SetLocked(true);
  d.CopyFrom(&i);
  d.CopyFrom(&r);
  d.CopyFrom(nullptr);
  i.CopyFrom(&d);
  EXPECT_EQ(d.Get(), 1.0);
  EXPECT_FALSE(d.IsLocked());
  EXPECT_EQ(i.Get(), 9);
}

// Each kind also copies its own extra state beyond the value and flags. This is checked for the
// range bounds and step, the int's sign rule, the file type, the matrix and the boolean.
TEST(ValueProperties, CopyFromCopiesEachKindsOwnState) {
  RangeProperty r1("r1", 0, 10, 2, 1), r2("r2", -5, 5, 3, 0.5);
  r2.animate_ = false;
  r1.CopyFrom(&r2);
  EXPECT_EQ(r1.Get(), 3);
  EXPECT_EQ(r1.GetMin(), -5);
  EXPECT_EQ(r1.GetMax(), 5);
  EXPECT_EQ(r1.GetStep(), 0.5);
  EXPECT_FALSE(r1.animate_);

  IntProperty i1("i1", false, 0), i2("i2", true, 4);
  i1.CopyFrom(&i2);
  EXPECT_EQ(i1.Get(), 4);
  i1.Set(-1);
  EXPECT_EQ(i1.Get(), 0);  // non_negative came along

  ChoiceProperty c1("c1", {"a", "b", "c"}, 0), c2("c2", {"x", "y"}, 1);
  c1.CopyFrom(&c2);
  EXPECT_EQ(c1.GetLabel(), "b");  // index only, own labels
  EXPECT_EQ(c1.GetChoices().size(), 3u);

  FileProperty f1("f1", FileType::Image, "a.png"), f2("f2", FileType::Scene, "s.yaml");
  f1.CopyFrom(&f2);
  EXPECT_EQ(f1.Get(), "s.yaml");
  EXPECT_EQ(f1.GetFileType(), FileType::Scene);

  Mat4Property m1("m1", glm::mat4(1.0f)), m2("m2", glm::mat4(2.0f));
  m1.CopyFrom(&m2);
  EXPECT_EQ(m1.Get(), glm::mat4(2.0f));

  BooleanProperty b1("b1", false), b2("b2", true);
  b1.CopyFrom(&b2);
  EXPECT_TRUE(b1.Get());
}

// Pins the numeric values of three FileType enumerators, so reordering the enum fails here. A new
// property starts unlocked, visible, notifying, without a curve and animated, and GetValue gives
// the same value as Get.
TEST(ValueProperties, FileTypeAndConstructorsStartPlain) {
  EXPECT_EQ(static_cast<int>(FileType::VertexShader), 0);
  EXPECT_EQ(static_cast<int>(FileType::Curve), 3);
  EXPECT_EQ(static_cast<int>(FileType::Scene), 6);
  DoubleProperty d("d", 1.5);
  EXPECT_FALSE(d.IsLocked());
  EXPECT_FALSE(d.IsHidden());
  EXPECT_TRUE(d.IsNotifying());
  EXPECT_EQ(d.curve_, nullptr);
  EXPECT_TRUE(d.animate_);
  EXPECT_EQ(d.GetValue(), 1.5);
}

#ifndef NDEBUG
// Runs only when assertions are on (NDEBUG undefined). A setter reached through the Property base
// for a type the object does not hold fails an assertion whose message must contain "false". This
// covers a group given a bool or a vec3, and a double property given an int, which is not
// converted.
TEST(PropertyDeathTest, WrongTypeSetterAsserts) {
  // The threadsafe style runs the death-test statement in a freshly started copy of the test
  // program rather than in a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GroupProperty group("g", "", {});
  Property* p = &group;
  EXPECT_DEATH(p->Set(true), "false");
  EXPECT_DEATH(p->Set(glm::vec3(1.0f)), "false");
  DoubleProperty d("d", 0.0);
  Property* pd = &d;
  EXPECT_DEATH(pd->Set(1), "false");
}
#endif

}  // namespace
