/*
 * Checks the compound properties: Vec3Property, whose value is mirrored by three DoubleProperty
 * children X, Y and Z, and ColorProperty, which mirrors a vec4 into children such as R and A. A
 * Set on the whole pushes the components into the children without child notices. A Set on a child
 * updates the whole with one notice, and the whole then writes its float component back into that
 * child. The vector reports itself hidden once all three children are hidden. CopyFrom carries the
 * value, the children's state and the flags without sending notices.
 */
#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "value_recorder.h"

namespace {

// A vector with recorders on the whole and on each child.
class Vec3PropertyTest : public ::testing::Test {
 protected:
  // Starts at (1, 2, 3) with every recorder attached before any test step, so each test sees only
  // the notices its own steps cause.
  Vec3PropertyTest() : vec_("Position", glm::vec3(1, 2, 3)) {
    vec_.value_changed_.Add(&whole_, &ValueRecorder<glm::vec3>::On);
    vec_.hidden_changed_.Add(&hidden_, &ValueRecorder<bool>::On);
    DoubleProperty* children[] = {vec_.GetPropertyX(), vec_.GetPropertyY(), vec_.GetPropertyZ()};
    for (int i = 0; i < 3; ++i)
      children[i]->value_changed_.Add(&parts_[i], &ValueRecorder<double>::On);
  }

  Vec3Property vec_;
  ValueRecorder<glm::vec3> whole_;
  ValueRecorder<bool> hidden_;
  // parts_[0], parts_[1] and parts_[2] record children X, Y and Z in that order.
  ValueRecorder<double> parts_[3];
};

// GetProperties lists the children in X, Y, Z order; each child is named after its axis and can be
// found by name. The constructor has already pushed the components into the children, and the
// vector itself has no label.
TEST_F(Vec3PropertyTest, ConstructionNamesChildrenAndPushesTheValue) {
  const std::vector<Property*> children = vec_.GetProperties();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], vec_.GetPropertyX());
  EXPECT_EQ(children[1], vec_.GetPropertyY());
  EXPECT_EQ(children[2], vec_.GetPropertyZ());
  EXPECT_EQ(children[0]->GetName(), "X");
  EXPECT_EQ(vec_.GetProperty("Z"), vec_.GetPropertyZ());
  EXPECT_EQ(vec_.GetPropertyY()->Get(), 2.0);
  EXPECT_EQ(vec_.GetLabel(), "");
}

// A Set on the whole sends one whole notice and writes the children without any child notice. A
// second equal Set still notifies, making two notices, so Vec3Property does not skip unchanged
// values the way DoubleProperty does.
TEST_F(Vec3PropertyTest, WholeSetNotifiesOnceAndSilencesTheChildren) {
  vec_.GetPropertyX()->SetNotify(false);  // switched on again by the whole
  vec_.Set(glm::vec3(4, 5, 6));
  EXPECT_EQ(whole_.values, std::vector<glm::vec3>{glm::vec3(4, 5, 6)});
  for (const auto& part : parts_) EXPECT_TRUE(part.values.empty());
  EXPECT_EQ(vec_.GetPropertyZ()->Get(), 6.0);
  EXPECT_TRUE(vec_.GetPropertyX()->IsNotifying());
  vec_.Set(glm::vec3(4, 5, 6));  // no change test
  EXPECT_EQ(whole_.values.size(), 2u);
}

// Cases run in order on one vector, so each expected whole keeps the components set before it:
// after X = 5 and Y = -1, setting Z to 0.5 gives (5, -1, 0.5). Each child Set gives exactly one
// whole notice. parts_[0] ending with a single value shows that the whole writing back into X did
// not notify X again.
TEST_F(Vec3PropertyTest, ChildSetUpdatesTheWholeWithOneNotice) {
  struct Case {
    int child;
    double value;
    glm::vec3 whole;
  };
  const Case cases[] = {{0, 5.0, {5, 2, 3}}, {1, -1.0, {5, -1, 3}}, {2, 0.5, {5, -1, 0.5f}}};
  DoubleProperty* children[] = {vec_.GetPropertyX(), vec_.GetPropertyY(), vec_.GetPropertyZ()};
  for (const Case& c : cases) {
    whole_.values.clear();
    children[c.child]->Set(c.value);
    EXPECT_EQ(whole_.values, std::vector<glm::vec3>{c.whole});
    EXPECT_EQ(parts_[c.child].values.back(), c.value);
    EXPECT_EQ(vec_.Get(), c.whole);
  }
  EXPECT_EQ(parts_[0].values.size(), 1u);
}

// The whole stores floats, so after Set(0.1) it writes 0.1f back into X, which then reads the
// double nearest 0.1f, 0.10000000149011612. That write-back sends no further child notice.
TEST_F(Vec3PropertyTest, ChildValueIsNarrowedToFloatByTheEcho) {
  vec_.GetPropertyX()->Set(0.1);
  EXPECT_EQ(vec_.GetPropertyX()->Get(), 0.10000000149011612);
  EXPECT_EQ(vec_.Get().x, 0.1f);
  EXPECT_EQ(parts_[0].values, std::vector<double>{0.1});  // listeners saw the value as set
  EXPECT_EQ(whole_.values.size(), 1u);
}

// Steps build on each other. The vector turns hidden only when Z, the last visible child, is
// hidden, and it reports that flip once. Hiding Z again is silent. Unhiding Y makes the vector
// visible with one notice, and unhiding X then changes nothing.
TEST_F(Vec3PropertyTest, HiddenWhenAllThreeChildrenAre) {
  struct Step {
    int child;
    bool hide;
    bool group_hidden;
    std::vector<bool> notices;  // all notices of the group so far
  };
  const Step steps[] = {
      {0, true, false, {}},
      {1, true, false, {}},
      {2, true, true, {true}},
      {2, true, true, {true}},
      {1, false, false, {true, false}},
      {0, false, false, {true, false}},
  };
  DoubleProperty* children[] = {vec_.GetPropertyX(), vec_.GetPropertyY(), vec_.GetPropertyZ()};
  for (const Step& s : steps) {
    children[s.child]->SetHidden(s.hide);
    EXPECT_EQ(vec_.IsHidden(), s.group_hidden);
    EXPECT_EQ(hidden_.values, s.notices);
  }
  vec_.SetHidden(true);  // the group's own flag does not reach the children
  EXPECT_FALSE(vec_.GetPropertyX()->IsHidden());
}

// Notify off on the vector silences only the vector's own notices. Y still notifies its listener,
// and the vector's value still follows Y to (1, 9, 3).
TEST_F(Vec3PropertyTest, NotifyOffSilencesWholeButChildrenStillSync) {
  vec_.SetNotify(false);
  vec_.GetPropertyY()->Set(9.0);
  EXPECT_EQ(vec_.Get(), glm::vec3(1, 9, 3));
  EXPECT_TRUE(whole_.values.empty());
  EXPECT_EQ(parts_[1].values, std::vector<double>{9.0});
}

// The source is notifying, so the silence here comes from CopyFrom itself. The vector, the
// children's values and state (animate_ and hidden on Z) and the lock are copied, and the name
// stays "Position". Neither the vector's listeners nor the children's hear anything.
TEST_F(Vec3PropertyTest, CopyFromCopiesVectorChildrenAndFlagsSilently) {
  Vec3Property source("Scale", glm::vec3(7, 8, 9));
  source.SetLocked(true);
  source.GetPropertyZ()->animate_ = false;
  source.GetPropertyZ()->SetHidden(true);
  vec_.CopyFrom(&source);
  EXPECT_EQ(vec_.Get(), glm::vec3(7, 8, 9));
  EXPECT_EQ(vec_.GetPropertyZ()->Get(), 9.0);
  EXPECT_FALSE(vec_.GetPropertyZ()->animate_);
  EXPECT_TRUE(vec_.GetPropertyZ()->IsHidden());
  EXPECT_TRUE(vec_.IsLocked());
  EXPECT_EQ(vec_.GetName(), "Position");
  EXPECT_TRUE(whole_.values.empty());
  for (const auto& part : parts_) EXPECT_TRUE(part.values.empty());
  ColorProperty colour("c", true, glm::vec4(1.0f));
  vec_.CopyFrom(&colour);  // another kind: nothing
  EXPECT_EQ(vec_.Get(), glm::vec3(7, 8, 9));
}

// Without uses_alpha, alpha is forced to 1 both by the constructor (given 0) and by Set (given
// 0.5). With uses_alpha, alpha and the colour channels are stored as given, even outside [0, 1].
// The A child holds the stored alpha as a double.
TEST(ColorProperty, AlphaIsOneWithoutUsesAlpha) {
  struct Case {
    bool uses_alpha;
    glm::vec4 set;
    glm::vec4 stored;
  };
  const Case cases[] = {
      {false, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 1.0f}},
      {true, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 0.5f}},
      {true, {2.0f, -1.0f, 0.0f, 0.0f}, {2.0f, -1.0f, 0.0f, 0.0f}},  // not clamped
  };
  for (const Case& c : cases) {
    ColorProperty colour("Color", c.uses_alpha, glm::vec4(0.0f));
    EXPECT_EQ(colour.Get().a, c.uses_alpha ? 0.0f : 1.0f);
    ValueRecorder<glm::vec4> seen;
    colour.value_changed_.Add(&seen, &ValueRecorder<glm::vec4>::On);
    colour.Set(c.set);
    EXPECT_EQ(colour.Get(), c.stored);
    EXPECT_EQ(seen.values, std::vector<glm::vec4>{c.stored});
    EXPECT_EQ(static_cast<DoubleProperty*>(colour.GetProperty("A"))->Get(),
              static_cast<double>(c.stored.a));
  }
}

// Child Sets drive the colour, with one notice each. R set to 0.9 becomes 0.9f in the colour and
// reads back as that float's double. A later Set with a vec3 leaves alpha at 1.
TEST(ColorProperty, ChildrenDriveTheColour) {
  ColorProperty colour("Color", false, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  ValueRecorder<glm::vec4> seen;
  colour.value_changed_.Add(&seen, &ValueRecorder<glm::vec4>::On);
  auto* r = static_cast<DoubleProperty*>(colour.GetProperty("R"));
  auto* a = static_cast<DoubleProperty*>(colour.GetProperty("A"));
  r->Set(0.9);
  EXPECT_EQ(colour.Get(), glm::vec4(0.9f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(r->Get(), static_cast<double>(0.9f));
  a->Set(0.5);  // pushed back to 1.0 by a colour without alpha
  EXPECT_EQ(a->Get(), 1.0);
  EXPECT_EQ(colour.Get().a, 1.0f);
  EXPECT_EQ(seen.values.size(), 2u);
  colour.Set(glm::vec3(0.3f, 0.3f, 0.3f));
  EXPECT_EQ(seen.values.back(), glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
}

// A vec3 Set always means alpha 1, replacing the 0.25 even though the colour uses alpha.
TEST(ColorProperty, SetVec3MeansOpaqueEvenWithAlpha) {
  ColorProperty colour("Color", true, glm::vec4(0.0f, 0.0f, 0.0f, 0.25f));
  colour.Set(glm::vec3(1.0f, 0.5f, 0.0f));
  EXPECT_EQ(colour.Get(), glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
}

// CopyFrom also copies the uses_alpha flag. So the target, built without alpha, keeps the source's
// alpha of 0.4 instead of forcing it to 1. The A child follows, no notice is sent, and the name
// stays "t".
TEST(ColorProperty, CopyFromTakesColourAndUsesAlpha) {
  ColorProperty target("t", false, glm::vec4(0.0f));
  ColorProperty source("s", true, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  ValueRecorder<glm::vec4> seen;
  target.value_changed_.Add(&seen, &ValueRecorder<glm::vec4>::On);
  target.CopyFrom(&source);
  EXPECT_TRUE(target.UsesAlpha());
  EXPECT_EQ(target.Get(), source.Get());
  EXPECT_EQ(static_cast<DoubleProperty*>(target.GetProperty("A"))->Get(),
            static_cast<double>(0.4f));
  EXPECT_TRUE(seen.values.empty());
  EXPECT_EQ(target.GetName(), "t");
}

}  // namespace
