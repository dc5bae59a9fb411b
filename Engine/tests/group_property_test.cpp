/*
 * Tests GroupProperty, which owns its child properties in the given order, finds them by name, and
 * announces replacement children through children_changed_. ProbeProperty records when and in what
 * order children die. RowsListener re-subscribes on each announcement the way an inspector does,
 * so SetProperties must announce while the old children still live. Other tests cover layout
 * numbers, duplicate and kept children, the notify switch, and CopyFrom's pairing by position. The
 * last tests drive the free SetChildValue, with LogCapture collecting what it logs.
 */
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "logger.h"
#include "properties/boolean_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/vec3_property.h"
#include "value_recorder.h"

namespace {

// A child that reports its destruction.
class ProbeProperty : public DoubleProperty {
 public:
  // The vector is not owned; each test declares it before the group, so it outlives every probe.
  ProbeProperty(const std::string& name, std::vector<std::string>* destroyed)
      : DoubleProperty(name, 0.0), destroyed_(destroyed) {}
  // Pushing the name on destruction lets tests check both which children died and in what order.
  ~ProbeProperty() override { destroyed_->push_back(GetName()); }

 private:
  std::vector<std::string>* destroyed_;
};

// Behaves like an inspector box: keeps one subscription per child and, when the group announces
// new children, drops the old subscriptions before taking new ones.
class RowsListener {
 public:
  // The group must outlive the listener, since the destructor still calls into group_.
  explicit RowsListener(GroupProperty* group) : group_(group) {
    group_->children_changed_.Add(this, &RowsListener::OnChildrenChanged);
    Subscribe(group_->GetProperties());
  }
  ~RowsListener() {
    Unsubscribe();
    group_->children_changed_.Remove(this, &RowsListener::OnChildrenChanged);
  }
  void OnChildrenChanged(std::vector<Property*> children) {
    ++announcements;
    Unsubscribe();  // touches the previous children: they must still be alive
    Subscribe(children);
  }
  void OnValue(double) {}
  int announcements = 0;

 private:
  // Only DoubleProperty children get a value subscription; other kinds sit in rows_ untouched.
  // This relies on Property being polymorphic for dynamic_cast.
  void Subscribe(const std::vector<Property*>& children) {
    rows_ = children;
    for (Property* child : rows_)
      if (auto* d = dynamic_cast<DoubleProperty*>(child))
        d->value_changed_.Add(this, &RowsListener::OnValue);
  }
  void Unsubscribe() {
    for (Property* child : rows_)
      if (auto* d = dynamic_cast<DoubleProperty*>(child))
        d->value_changed_.Remove(this, &RowsListener::OnValue);
    rows_.clear();
  }
  GroupProperty* group_;
  std::vector<Property*> rows_;
};

// The group takes ownership of these raw children and keeps them in the given order b, a, c, not
// sorted by name.
TEST(GroupProperty, ChildrenKeepTheirOrderAndAreFoundByName) {
  auto* b = new DoubleProperty("b", 1.0);
  auto* a = new IntProperty("a", false, 2);
  auto* c = new BooleanProperty("c", true);
  GroupProperty group("Inputs", "Shader Inputs", {b, a, c});
  EXPECT_EQ(group.GetProperties(), (std::vector<Property*>{b, a, c}));
  EXPECT_EQ(group.GetProperty("a"), a);
  EXPECT_EQ(group.GetProperty("c"), c);
  // An unknown name yields null rather than throwing.
  EXPECT_EQ(group.GetProperty("missing"), nullptr);
  EXPECT_EQ(group.GetLabel(), "Shader Inputs");
  EXPECT_EQ(group.GetName(), "Inputs");
}

TEST(GroupProperty, SetPropertiesAnnouncesBeforeDestroyingTheOldChildren) {
  std::vector<std::string> destroyed;
  GroupProperty group("g", "", {new ProbeProperty("old1", &destroyed),
                                new ProbeProperty("old2", &destroyed)});
  // Declared after the group, `rows` is destroyed before it, so its destructor unsubscribes from
  // children that still exist.
  RowsListener rows(&group);
  ValueRecorder<std::vector<Property*>> seen;
  group.children_changed_.Add(&seen, &ValueRecorder<std::vector<Property*>>::On);

  auto* fresh = new ProbeProperty("new", &destroyed);
  group.SetProperties({fresh});  // ASan catches a listener touching freed children
  EXPECT_EQ(rows.announcements, 1);
  ASSERT_EQ(seen.values.size(), 1u);
  // The announcement carries the new child list, not the old one.
  EXPECT_EQ(seen.values[0], std::vector<Property*>{fresh});
  // Both old children are destroyed after the announcement, in their list order.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"old1", "old2"}));
  EXPECT_EQ(group.GetProperty("old1"), nullptr);
  EXPECT_EQ(group.GetProperty("new"), fresh);
}

// A cache of children found by name is keyed by the layout number: it must be renewed before
// listeners hear of new children, and no two groups may share one.
TEST(GroupProperty, LayoutIsRenewedBySetPropertiesAndSharedByNoOtherGroup) {
  // Both groups hold one child named "x", so equal shape alone must not give equal layout numbers.
  GroupProperty first("first", "", {new DoubleProperty("x", 1.0)});
  GroupProperty second("second", "", {new DoubleProperty("x", 1.0)});
  EXPECT_NE(first.GetLayout(), 0u);
  EXPECT_NE(first.GetLayout(), second.GetLayout());
  const uint64_t before = first.GetLayout();
  uint64_t announced = 0;
  struct Listener {
    GroupProperty* group;
    uint64_t* seen;
    // Recording the layout at announcement time lets the final check prove renewal happened before
    // listeners ran.
    void On(std::vector<Property*>) { *seen = group->GetLayout(); }
  } listener{&first, &announced};
  first.children_changed_.Add(&listener, &Listener::On);
  first.SetProperties({new DoubleProperty("y", 2.0)});
  EXPECT_NE(first.GetLayout(), before);
  EXPECT_NE(first.GetLayout(), second.GetLayout());
  EXPECT_EQ(announced, first.GetLayout());
  // Removed so the group holds no pointer to the listener once its scope ends.
  first.children_changed_.Remove(&listener, &Listener::On);
}

TEST(GroupProperty, SetPropertiesKeepsChildrenThatAreListedAgain) {
  std::vector<std::string> destroyed;
  auto* kept = new ProbeProperty("kept", &destroyed);
  GroupProperty group("g", "", {kept, new ProbeProperty("dropped", &destroyed)});
  // `kept` listed twice collapses to one entry, so the size is 2. Only `dropped` is destroyed, and
  // `added` lives on in the group.
  group.SetProperties({kept, kept, new ProbeProperty("added", &destroyed)});
  EXPECT_EQ(destroyed, std::vector<std::string>{"dropped"});
  EXPECT_EQ(group.GetProperties().size(), 2u);
  EXPECT_EQ(group.GetProperty("kept"), kept);
}

TEST(GroupProperty, SetPropertiesWithNotifyOffIsSilentButStillReplaces) {
  std::vector<std::string> destroyed;
  GroupProperty group("g", "", {new ProbeProperty("old", &destroyed)});
  ValueRecorder<std::vector<Property*>> seen;
  group.children_changed_.Add(&seen, &ValueRecorder<std::vector<Property*>>::On);
  // Notify off silences the announcement but not the replacement or the deletion of old children.
  group.SetNotify(false);
  group.SetProperties({new DoubleProperty("new", 0.0)});
  EXPECT_TRUE(seen.values.empty());
  EXPECT_EQ(destroyed, std::vector<std::string>{"old"});
  EXPECT_NE(group.GetProperty("new"), nullptr);
}

TEST(GroupProperty, DestroysItsChildren) {
  std::vector<std::string> destroyed;
  {
    GroupProperty group("g", "", {new ProbeProperty("a", &destroyed),
                                  new ProbeProperty("b", &destroyed)});
  }
  // Children die with the group, in list order.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));
}

// Groups of 1 to 3 double children copied both ways: values are paired by position only as far
// as both groups go, the targets keep their own child objects, one announcement follows.
TEST(GroupProperty, CopyFromPairsChildrenByPositionWithinBothCounts) {
  // Children are named c0..c{count-1} with values base + i; targets use base 0 and sources base
  // 10.
  auto make = [](const std::string& name, int count, double base) {
    std::vector<Property*> children;
    for (int i = 0; i < count; ++i)
      children.push_back(new DoubleProperty("c" + std::to_string(i), base + i));
    return new GroupProperty(name, name + " label", children);
  };
  for (int target_count = 1; target_count <= 3; ++target_count) {
    for (int source_count = 1; source_count <= 3; ++source_count) {
      SCOPED_TRACE(std::to_string(target_count) + " <- " + std::to_string(source_count));
      GroupProperty* target = make("target", target_count, 0.0);
      GroupProperty* source = make("source", source_count, 10.0);
      // Locking the source checks that the locked state is copied to the target.
      source->SetLocked(true);
      const std::vector<Property*> before = target->GetProperties();
      ValueRecorder<std::vector<Property*>> seen;
      target->children_changed_.Add(&seen, &ValueRecorder<std::vector<Property*>>::On);

      target->CopyFrom(source);
      // The target keeps its own child objects; only values flow into them.
      EXPECT_EQ(target->GetProperties(), before);
      for (int i = 0; i < target_count; ++i) {
        // For example, with a target of 3 and a source of 2, c0 becomes 10, c1 becomes 11 and c2
        // keeps 2.
        const double want = i < source_count ? 10.0 + i : 0.0 + i;
        EXPECT_EQ(static_cast<DoubleProperty*>(before[i])->Get(), want) << i;
      }
      // The label comes from the source, while the name stays the target's own.
      EXPECT_EQ(target->GetLabel(), "source label");
      EXPECT_EQ(target->GetName(), "target");
      EXPECT_TRUE(target->IsLocked());
      ASSERT_EQ(seen.values.size(), 1u);
      EXPECT_EQ(seen.values[0], before);
      // Groups from `make` are heap objects, so each pass deletes them itself.
      delete target;
      delete source;
    }
  }
}

TEST(GroupProperty, CopyFromWithCopiedNotifyOffAnnouncesNothing) {
  GroupProperty target("t", "", {new DoubleProperty("x", 0.0)});
  GroupProperty source("s", "", {new DoubleProperty("x", 1.0)});
  // The notify setting is copied too, so even the first CopyFrom is silent.
  source.SetNotify(false);
  ValueRecorder<std::vector<Property*>> seen;
  target.children_changed_.Add(&seen, &ValueRecorder<std::vector<Property*>>::On);
  target.CopyFrom(&source);
  // Null and non-group sources change nothing, and the target stays silent.
  target.CopyFrom(nullptr);
  BooleanProperty other("b", true);
  target.CopyFrom(&other);
  EXPECT_TRUE(seen.values.empty());
  EXPECT_FALSE(target.IsNotifying());
}

// Captures what reaches Debug::Log while the test runs.
class LogCapture {
 public:
  LogCapture() {
    // The listener is keyed by name, and the destructor detaches that same key.
    Debug::Log.AttachListener("GroupPropertyTest", [this](std::string message, Priority priority) {
      lines.push_back({std::move(message), priority});
    });
  }
  ~LogCapture() { Debug::Log.DetachListener("GroupPropertyTest"); }
  std::vector<std::pair<std::string, Priority>> lines;
};

TEST(SetChildValue, ReachesTheChildsOwnSetter) {
  auto* d = new DoubleProperty("Shininess", 0.0);
  auto* i = new IntProperty("Count", false, 0);
  auto* b = new BooleanProperty("Lit", false);
  auto* m = new Mat4Property("Model", glm::mat4(1.0f));
  auto* v = new Vec3Property("Offset", glm::vec3(0.0f));
  auto* c = new ColorProperty("Color", true, glm::vec4(0.0f));
  auto* f = new FileProperty("Profile", FileType::Curve, "");
  GroupProperty group("Material", "Shader Inputs", {d, i, b, m, v, c, f});
  LogCapture log;

  SetChildValue(&group, "Shininess", 0.1f);
  EXPECT_EQ(d->Get(), static_cast<double>(0.1f));  // float widened, not rounded to 0.1
  SetChildValue(&group, "Shininess", 0.25);
  EXPECT_EQ(d->Get(), 0.25);
  // SetChildValue accepts the group by reference as well as by pointer.
  SetChildValue(group, "Count", 7);
  EXPECT_EQ(i->Get(), 7);
  SetChildValue(&group, "Lit", true);
  EXPECT_TRUE(b->Get());
  SetChildValue(&group, "Model", glm::mat4(3.0f));
  EXPECT_EQ(m->Get(), glm::mat4(3.0f));
  SetChildValue(&group, "Offset", glm::vec3(1, 2, 3));
  EXPECT_EQ(v->Get(), glm::vec3(1, 2, 3));
  SetChildValue(&group, "Color", glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(c->Get(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  SetChildValue(&group, "Color", glm::vec3(0.5f, 0.6f, 0.7f));
  EXPECT_EQ(c->Get(), glm::vec4(0.5f, 0.6f, 0.7f, 1.0f));  // a vec3 means alpha 1
  SetChildValue(&group, "Profile", std::string("profiles/vase.apts"));
  EXPECT_EQ(f->Get(), "profiles/vase.apts");
  // Successful sets log nothing.
  EXPECT_TRUE(log.lines.empty());
}

TEST(SetChildValue, MissingChildLogsOneErrorNamingChildAndGroup) {
  GroupProperty group("Blinn-Phong", "Shader Inputs", {new DoubleProperty("Shininess", 2.0)});
  LogCapture log;
  SetChildValue(&group, "Specular", 1.0);
  ASSERT_EQ(log.lines.size(), 1u);
  // The error names the missing child first, then the group.
  EXPECT_EQ(log.lines[0].first, "\"Specular\" not found in Group Property \"Blinn-Phong\"");
  EXPECT_EQ(log.lines[0].second, Priority::Error);
  // The existing child keeps its value when another name misses.
  EXPECT_EQ(static_cast<DoubleProperty*>(group.GetProperty("Shininess"))->Get(), 2.0);
}

}  // namespace
