/*
 * Tests SceneObject's uid numbering, default state, storage of one component per category, notice
 * order, setters and parent-child tree. A Recorder subscribes to every notice set of one object
 * and turns each notice into a short string. At some notices it also probes the object's storage,
 * so a test can compare the whole sequence with an expected list. Parameterized suites take the
 * add and setter cases from row tables, and a fixture builds a four-level tree for the hierarchy
 * tests. Two helpers flatten component categories and child names into vectors for comparison.
 */
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/directional_light.h"
#include "scene/components/light.h"
#include "scene/components/point_light.h"
#include "scene/components/transform.h"
#include "scene/scene_object.h"

namespace {

// Subscribes to every set of one object and writes what it hears, in order, as short lines. At
// each light notice it also records whether a light is already filed under the light category.
class Recorder {
 public:
  // Every handler is bound to this recorder's address. Each test declares the recorder after its
  // object, so the recorder is destroyed first and no notice reaches it after that.
  explicit Recorder(SceneObject& object) : object_(object) {
    object.component_added_.Add(this, &Recorder::OnComponentAdded);
    object.component_removed_.Add(this, &Recorder::OnComponentRemoved);
    object.light_added_.Add(this, &Recorder::OnLightAdded);
    object.particle_system_added_.Add(this, &Recorder::OnParticleSystemAdded);
    object.name_changed_.Add(this, &Recorder::OnNameChanged);
    object.enabled_changed_.Add(this, &Recorder::OnEnabledChanged);
    object.hidden_changed_.Add(this, &Recorder::OnHiddenChanged);
    object.parent_changed_.Add(this, &Recorder::OnParentChanged);
  }

  // Looks up the component's own category and compares the pointer found with the one notified. A
  // mismatch adds " (not stored)", which no expected list contains, so a notice fired before
  // filing fails the test.
  void OnComponentAdded(Component& component) {
    // By now the component is filed and found under its category.
    const bool stored = object_.GetComponent<Component>(component.GetCategory()) == &component;
    // TypeToString gives the display name the rows expect, for example "Point Light" for a
    // PointLight and "Transform (Local)" for a Transform.
    events.push_back("added " + Component::TypeToString(component.GetType()) +
                     (stored ? "" : " (not stored)"));
  }
  // Removal notices carry only the category, printed as its integer value. The tests expect
  // "removed 5" after a Light goes, "removed 1" for Transform and "removed 4" for Camera. " (still
  // stored)" would mark a notice fired while the category still finds a component.
  void OnComponentRemoved(ComponentType category) {
    events.push_back("removed " + std::to_string(static_cast<int>(category)) +
                     (object_.GetComponent<Component>(category) ? " (still stored)" : ""));
  }
  // "(other) " flags a notice about a different object than the one watched. "stored" or "not
  // stored" tells whether any Light already sits under ComponentType::Light; every light case here
  // expects "not stored".
  void OnLightAdded(SceneObject& object) {
    events.push_back(std::string("light ") + (&object == &object_ ? "" : "(other) ") +
                     (object.GetComponent<Light>(ComponentType::Light) ? "stored" : "not stored"));
  }
  // Subscribed for completeness, but no test here adds a particle system, so "particles" appears
  // in no expected list.
  void OnParticleSystemAdded(SceneObject&) { events.push_back("particles"); }
  void OnNameChanged(std::string name) { events.push_back("name " + name); }
  void OnEnabledChanged(bool enabled) { events.push_back(enabled ? "enabled" : "disabled"); }
  void OnHiddenChanged(bool hidden) { events.push_back(hidden ? "hidden" : "shown"); }
  // Records the new parent's name; moving b under sibling yields "parent sibling".
  void OnParentChanged(SceneObject& parent) { events.push_back("parent " + parent.GetName()); }

  // Public so tests can compare it and clear it between phases. It holds one string per notice, in
  // arrival order.
  std::vector<std::string> events;

 private:
  // The watched object, held by reference for the storage probes in the handlers.
  SceneObject& object_;
};

using Events = std::vector<std::string>;

// Keeps the order GetComponents returns, which the tests show follows the category value with
// Transform first, not the insertion order.
std::vector<ComponentType> Categories(const SceneObject& object) {
  std::vector<ComponentType> categories;
  for (Component* component : object.GetComponents())
    categories.push_back(component->GetCategory());
  return categories;
}

// Keeps GetChildren order, which the tree tests show is by ascending uid.
std::vector<std::string> ChildNames(const SceneObject& object) {
  std::vector<std::string> names;
  for (SceneObject* child : object.GetChildren()) names.push_back(child->GetName());
  return names;
}

// The uid counter is global and is never given back. After "first" is destroyed with uid u, the
// next two objects take u+1 and u+2, and the counter then holds the next free value, u+3.
TEST(SceneObjectTest, UidsAreConsecutiveAndNeverReused) {
  auto first = std::make_unique<SceneObject>("first");
  const uint64_t uid = first->GetUID();
  first.reset();
  SceneObject second("second");
  SceneObject third("third");
  EXPECT_EQ(second.GetUID(), uid + 1);
  EXPECT_EQ(third.GetUID(), uid + 2);
  EXPECT_EQ(SceneObject::uid_counter_, uid + 3);
}

// A fresh object owns exactly one component, its Transform. It is the first entry of GetComponents
// and starts as the identity matrix.
TEST(SceneObjectTest, NewObjectHasOnlyItsTransformAndDefaultFlags) {
  SceneObject object("Cube");
  EXPECT_EQ(object.GetName(), "Cube");
  EXPECT_EQ(object.GetParent(), nullptr);
  EXPECT_TRUE(object.GetChildren().empty());
  EXPECT_TRUE(object.IsEnabled());
  EXPECT_FALSE(object.IsHidden());
  EXPECT_FALSE(object.IsInternal());
  ASSERT_EQ(object.GetComponents().size(), 1u);
  EXPECT_EQ(object.GetComponents()[0], object.GetTransform());
  EXPECT_EQ(object.GetTransform()->GetMatrix(), glm::mat4(1.0f));
}

// Lights announce the object before the component is filed; every component is announced once
// it is filed. Each row adds one component to a fresh object.
struct AddRow {
  // Suffix of the generated test name.
  const char* label;
  // Adds one component and returns the pointer the object filed.
  std::function<Component*(SceneObject&)> add;
  // Recorder output expected from that single add.
  Events expected;
};

class SceneObjectAddTest : public ::testing::TestWithParam<AddRow> {};

// The recorder is attached before the add, so only the add's own notices appear. The returned
// pointer must then be the one found under its category.
TEST_P(SceneObjectAddTest, NoticesComeInOrder) {
  const AddRow& row = GetParam();
  SceneObject object("object");
  Recorder recorder(object);
  Component* component = row.add(object);
  EXPECT_EQ(recorder.events, row.expected);
  EXPECT_EQ(object.GetComponent<Component>(component->GetCategory()), component);
}

// Rows cover both the templated AddComponent and the one that takes a ready object. Light rows
// expect the light notice first, before the component is filed, followed by the general notice.
// Camera produces only the general notice.
INSTANTIATE_TEST_SUITE_P(
    Components, SceneObjectAddTest,
    ::testing::Values(AddRow{"PointLight",
                             [](SceneObject& o) { return o.AddComponent<PointLight>(); },
                             {"light not stored", "added Point Light"}},
                      AddRow{"DirectionalLight",
                             [](SceneObject& o) { return o.AddComponent<DirectionalLight>(); },
                             {"light not stored", "added Directional Light"}},
                      AddRow{"GivenPointLight",
                             [](SceneObject& o) { return o.AddComponent(new PointLight()); },
                             {"light not stored", "added Point Light"}},
                      AddRow{"Camera",
                             [](SceneObject& o) { return o.AddComponent<Camera>(); },
                             {"added Camera"}}),
    [](const ::testing::TestParamInfo<AddRow>& info) { return std::string(info.param.label); });

// The PointLight is added before the Camera, yet the list reads Transform, Camera, Light, so
// listing goes by category value. GetComponent<T> returns null when the component in that category
// is not a T, as with a DirectionalLight lookup on a PointLight. It also returns null for an empty
// category such as Collider.
TEST(SceneObjectTest, ComponentsAreListedByCategoryAndFoundByClass) {
  SceneObject object("object");
  object.AddComponent<PointLight>();
  Camera* camera = object.AddComponent<Camera>();
  EXPECT_EQ(Categories(object),
            (std::vector<ComponentType>{ComponentType::Transform, ComponentType::Camera,
                                        ComponentType::Light}));
  EXPECT_EQ(object.GetComponent<Camera>(ComponentType::Camera), camera);
  EXPECT_NE(object.GetComponent<Light>(ComponentType::Light), nullptr);
  EXPECT_NE(object.GetComponent<PointLight>(ComponentType::Light), nullptr);
  EXPECT_EQ(object.GetComponent<DirectionalLight>(ComponentType::Light), nullptr);
  EXPECT_EQ(object.GetComponent<Camera>(ComponentType::Light), nullptr);
  EXPECT_EQ(object.GetComponent<Component>(ComponentType::Collider), nullptr);
}

// A second component of one category takes the place of the first, which is announced as removed
// before it goes (and, under the leak checker, really goes).
TEST(SceneObjectTest, AddingToAnOccupiedCategoryReplacesTheComponent) {
  SceneObject object("object");
  object.AddComponent<PointLight>();
  // Attached after the first light, so only the replacement's notices are recorded.
  Recorder recorder(object);
  DirectionalLight* light = object.AddComponent<DirectionalLight>();
  // The Light category is printed as 5. No "(still stored)" suffix means the category was already
  // empty when the removal was announced, and only then does the new light announce itself.
  EXPECT_EQ(recorder.events, (Events{"removed 5", "light not stored", "added Directional Light"}));
  EXPECT_EQ(object.GetComponent<Light>(ComponentType::Light), light);
  // Transform plus the single light: replacing a component does not grow the list.
  EXPECT_EQ(object.GetComponents().size(), 2u);

  recorder.events.clear();
  // A ready-made Transform with a translation of (1, 2, 3). The object must keep this exact
  // instance, since GetTransform is compared against the pointer.
  auto* transform = new Transform();
  transform->translation_.Set(glm::vec3(1, 2, 3));
  object.AddComponent(transform);
  // Even the Transform category can be replaced; it is printed as 1 in the removal notice.
  EXPECT_EQ(recorder.events, (Events{"removed 1", "added Transform (Local)"}));
  EXPECT_EQ(object.GetTransform(), transform);
  // Column 3 of the matrix holds the translation, so (1, 2, 3) shows there with w = 1.
  EXPECT_EQ(object.GetTransform()->GetMatrix()[3], glm::vec4(1, 2, 3, 1));
}

TEST(SceneObjectTest, RemoveComponentDeletesThenAnnouncesAndIgnoresEmptyCategories) {
  SceneObject object("object");
  object.AddComponent<Camera>();
  Recorder recorder(object);
  // Removing from an empty category does nothing and sends no notice.
  object.RemoveComponent(ComponentType::Light);
  EXPECT_TRUE(recorder.events.empty());
  object.RemoveComponent(ComponentType::Camera);
  // The second removal finds the Camera category empty, so exactly one notice appears in total.
  object.RemoveComponent(ComponentType::Camera);
  EXPECT_EQ(recorder.events, Events{"removed 4"});
  EXPECT_EQ(Categories(object), std::vector<ComponentType>{ComponentType::Transform});
}

// Each setter notifies only on a change, with the new value.
struct FlagRow {
  const char* label;
  // Sets the value a fresh object already has; this must not notify.
  std::function<void(SceneObject&)> same;
  // Sets a different value. The test calls it twice, and the repeated call must not notify again.
  std::function<void(SceneObject&)> change;
  // Confirms that the new value took effect.
  std::function<bool(const SceneObject&)> changed;
  // The Recorder subscribes to no notice for the internal flag, so that row expects an empty list.
  Events expected;
};

class SceneObjectSetterTest : public ::testing::TestWithParam<FlagRow> {};

// The order same, change, change with one expected entry shows that both the unchanged set and the
// repeated set stay silent.
TEST_P(SceneObjectSetterTest, NotifiesOnlyOnChange) {
  const FlagRow& row = GetParam();
  SceneObject object("object");
  Recorder recorder(object);
  row.same(object);
  EXPECT_TRUE(recorder.events.empty());
  row.change(object);
  row.change(object);
  EXPECT_TRUE(row.changed(object));
  EXPECT_EQ(recorder.events, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, SceneObjectSetterTest,
    ::testing::Values(FlagRow{"Name",
                              [](SceneObject& o) { o.SetName("object"); },
                              [](SceneObject& o) { o.SetName("renamed"); },
                              [](const SceneObject& o) { return o.GetName() == "renamed"; },
                              {"name renamed"}},
                      FlagRow{"Enabled",
                              [](SceneObject& o) { o.SetEnabled(true); },
                              [](SceneObject& o) { o.SetEnabled(false); },
                              [](const SceneObject& o) { return !o.IsEnabled(); },
                              {"disabled"}},
                      FlagRow{"Hidden",
                              [](SceneObject& o) { o.SetHidden(false); },
                              [](SceneObject& o) { o.SetHidden(true); },
                              [](const SceneObject& o) { return o.IsHidden(); },
                              {"hidden"}},
                      FlagRow{"Internal",
                              [](SceneObject& o) { o.SetInternal(false); },
                              [](SceneObject& o) { o.SetInternal(true); },
                              [](const SceneObject& o) { return o.IsInternal(); },
                              {}}),
    [](const ::testing::TestParamInfo<FlagRow>& info) { return std::string(info.param.label); });

// root -> a -> b -> c, plus a sibling of a.
class SceneObjectTreeTest : public ::testing::Test {
 protected:
  // a and sibling are attached to root in that order, then b to a and c to b.
  void SetUp() override {
    a.SetParent(root);
    sibling.SetParent(root);
    b.SetParent(a);
    c.SetParent(b);
  }

  // Members are constructed in declaration order, so uids rise root < a < sibling < b < c. The
  // child-order test depends on this.
  SceneObject root{"root"};
  SceneObject a{"a"};
  SceneObject sibling{"sibling"};
  SceneObject b{"b"};
  SceneObject c{"c"};
};

// Setting the flag on a pushes it down to b and c but not up to root or across to sibling.
// Clearing it on a clears only a.
TEST_F(SceneObjectTreeTest, SetInternalReachesTheWholeSubtreeButClearingDoesNot) {
  a.SetInternal(true);
  EXPECT_TRUE(a.IsInternal());
  EXPECT_TRUE(b.IsInternal());
  EXPECT_TRUE(c.IsInternal());
  EXPECT_FALSE(root.IsInternal());
  EXPECT_FALSE(sibling.IsInternal());
  a.SetInternal(false);
  EXPECT_FALSE(a.IsInternal());
  EXPECT_TRUE(b.IsInternal());
  EXPECT_TRUE(c.IsInternal());
}

TEST_F(SceneObjectTreeTest, SetParentMovesTheEntryAndNotifiesOnce) {
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "sibling"}));
  Recorder recorder(b);
  // b already hangs under a, so this must not notify.
  b.SetParent(a);
  EXPECT_TRUE(recorder.events.empty());
  // A real move: b leaves a's list and joins sibling's, keeps its own child c, and sends one
  // notice.
  b.SetParent(sibling);
  EXPECT_EQ(recorder.events, Events{"parent sibling"});
  EXPECT_EQ(b.GetParent(), &sibling);
  EXPECT_TRUE(a.GetChildren().empty());
  EXPECT_EQ(ChildNames(sibling), std::vector<std::string>{"b"});
  EXPECT_EQ(ChildNames(b), std::vector<std::string>{"c"});
}

TEST_F(SceneObjectTreeTest, ChildrenAreListedInUidOrder) {
  // "sibling" was constructed before "b": moving b under root lists it after sibling.
  b.SetParent(root);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "sibling", "b"}));
  // Coming back, the oldest object goes in front of the younger ones again.
  a.SetParent(sibling);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"sibling", "b"}));
  a.SetParent(root);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "sibling", "b"}));
  // Children() and GetChildren() return the same list.
  EXPECT_EQ(root.Children(), root.GetChildren());
}

TEST_F(SceneObjectTreeTest, ParentWorldMatrixMultipliesAncestorsRootFirst) {
  // With no parent, the parent world matrix is the identity.
  EXPECT_EQ(root.GetParentWorldMatrix(), glm::mat4(1.0f));
  // One level down it is just root's local matrix.
  EXPECT_EQ(a.GetParentWorldMatrix(), root.GetTransform()->GetMatrix());

  a.GetTransform()->translation_.Set(glm::vec3(1, 0, 0));
  b.GetTransform()->rotation_.Set(glm::vec3(0, 0, 90));
  c.GetTransform()->translation_.Set(glm::vec3(5, 5, 5));  // not part of c's parent matrix
  // T(1, 0, 0) x Rz(90): (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 1, 0); the other
  // order would give (0, 2, 0).
  const glm::vec4 p = c.GetParentWorldMatrix() * glm::vec4(1, 0, 0, 1);
  // The tolerance covers float error from the 90-degree rotation.
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

}  // namespace
