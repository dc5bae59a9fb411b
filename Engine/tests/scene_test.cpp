/*
 * Integration tests for Scene, run with a live GL context from GLTest and the built-in assets.
 * They cover creation and lookup, deletion, duplication, re-parenting that keeps the world
 * placement, animation evaluation and update order, the collider and light lists of the prepasses,
 * ready-made objects and teardown order. The SceneTest fixture records the scene's four notice
 * sets as strings in events_, and a log listener collects error messages in errors_ for comparison
 * with expected lists. ConstantCurve replaces animation curves, logs the times it is sampled at
 * and can run a probe at each sample. RunOnStack runs work on a thread with a chosen stack size,
 * for deep hierarchies.
 */
#include <gtest/gtest.h>


#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curve_sampler.h"
#include "gl_test.h"
#include "glm_near.h"
#include "logger.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "properties/double_property.h"
#include "properties/range_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/geometry.h"
#include "scene/components/light.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle.h"
#include "scene/components/particle_system.h"
#include "scene/components/point_light.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

#include <pthread.h>

namespace {

using Names = std::vector<std::string>;

// A curve with a fixed value; at each sample it runs a probe, so a test can see what the scene
// had already done when the property was evaluated.
class ConstantCurve : public CurveSampler {
 public:
  // The keyframe count is only reported back by GetKeyframeCount and defaults to 1.
  explicit ConstantCurve(float value, unsigned keyframes = 1)
      : value_(value), keyframes_(keyframes) {}

  // Logs t before running the probe, so a probe sees its own sample already counted. The same
  // value is returned at every t.
  float SampleAt(float t) const override {
    // sampled_at_ is mutable because SampleAt is const.
    sampled_at_.push_back(t);
    if (probe_) probe_();
    return value_;
  }
  // Keyframe editing does nothing here: the setters ignore their input and no keyframe objects are
  // reported.
  std::vector<Keyframe*> GetKeyframes() const override { return {}; }
  // Reports the count given to the constructor, not the size of GetKeyframes, which is always
  // empty.
  unsigned int GetKeyframeCount() override { return keyframes_; }
  void SetKeyframes(const std::vector<float>&, const std::vector<float>&) override {}
  CurveType GetCurveType() override { return CurveType::Linear; }
  void SetCurveType(CurveType) override {}
  bool GetWrap() override { return false; }
  void SetWrap(bool) override {}

  // Empty by default, in which case SampleAt skips it.
  std::function<void()> probe_;
  // Every sample time in call order. Tests read it to see whether a property was evaluated, and at
  // which time.
  mutable std::vector<float> sampled_at_;

 private:
  float value_;
  unsigned keyframes_;
};

// Exact component types rather than categories, for example PointLight where the category is
// Light.
std::vector<ComponentType> Types(const SceneObject& object) {
  std::vector<ComponentType> types;
  for (Component* component : object.GetComponents()) types.push_back(component->GetType());
  return types;
}

Names ChildNames(const SceneObject& object) {
  Names names;
  for (SceneObject* child : object.GetChildren()) names.push_back(child->GetName());
  return names;
}

// Compares component by component within the tolerance, using VectorsNear.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_TRUE(VectorsNear(actual, expected, tolerance));
}

// A current context, the working directory beside the test program (where the built-in assets
// are), a fresh scene per test and a record of the scene's notices and of the error log.
class SceneTest : public GLTest {
 public:
  // Scene notice handlers; each writes one prefixed line to events_.
  void OnCreated(SceneObject& object) { events_.push_back("created " + object.GetName()); }
  void OnCameraCreated(SceneObject& object) { events_.push_back("camera " + object.GetName()); }
  void OnNameChanged(std::string name) { events_.push_back("scene " + name); }
  // Records the line first and then runs the per-test hook, so the line is in events_ before the
  // hook inspects or changes the tree mid-deletion.
  void OnDeleted(SceneObject& object) {
    events_.push_back("deleted " + object.GetName());
    if (on_deleted_) on_deleted_(object);
  }
  void OnParentChanged(SceneObject& parent) { events_.push_back("parent " + parent.GetName()); }

 protected:
  void SetUp() override {
    GLTest::SetUp();
    directory_.Enter();
    // The listener keeps only Error messages. It is attached before the scene is built, but
    // errors_ is cleared right after construction, so only later errors count.
    Debug::Log.AttachListener("SceneTest", [this](std::string message, Priority priority) {
      if (priority == Priority::Error) errors_.push_back(message);
    });
    scene_ = std::make_unique<Scene>("Untitled Scene", factory_);
    errors_.clear();
    // Subscriptions are bound to this fixture, which outlives the scene because TearDown destroys
    // the scene first.
    scene_->object_created_.Add(this, &SceneTest::OnCreated);
    scene_->object_deleted_.Add(this, &SceneTest::OnDeleted);
    scene_->camera_created_.Add(this, &SceneTest::OnCameraCreated);
    scene_->name_changed_.Add(this, &SceneTest::OnNameChanged);
  }
  // The scene goes first, while the GL context and the working directory are still in place. The
  // listener, directory and GL state are then undone in the reverse order of SetUp.
  void TearDown() override {
    scene_.reset();
    Debug::Log.DetachListener("SceneTest");
    directory_.Restore();
    GLTest::TearDown();
  }

  // CreateSceneObject files the object under the root. A given parent is then applied with the
  // object's own SetParent rather than through ReparentSceneObject.
  SceneObject* Create(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* object = scene_->CreateSceneObject(name);
    if (parent != nullptr) object->SetParent(*parent);
    return object;
  }

  Scene& scene() { return *scene_; }

  // Shader factory handed to every scene built in these tests.
  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::string> events_;
  std::vector<std::string> errors_;
  // Hook called from OnDeleted; empty unless a test sets it.
  std::function<void(SceneObject&)> on_deleted_;
  // Enter in SetUp and Restore in TearDown are paired.
  ProgramDirectory directory_;
};

TEST_F(SceneTest, NewSceneHoldsOnlyItsRoot) {
  SceneObject* root = scene().GetSceneRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "Root");
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(Types(*root), std::vector<ComponentType>{ComponentType::Transform});
  // The root cannot be looked up by uid: FindSceneObject returns null for it.
  EXPECT_EQ(scene().FindSceneObject(root->GetUID()), nullptr);
  EXPECT_TRUE(root->GetChildren().empty());
  EXPECT_EQ(scene().GetName(), "Untitled Scene");
  // Defaults are an animation length of 0, 0 fps, and no render camera until a camera exists.
  EXPECT_EQ(scene().GetAnimationLength(), 0);
  EXPECT_EQ(scene().GetFPS(), 0);
  EXPECT_EQ(scene().GetRenderCam(), nullptr);
  EXPECT_TRUE(scene().GetRenderCams().empty());
}

// The uid counter is global, so another scene's root and objects continue right after this scene's
// last uid, and this scene's next object continues after those.
TEST_F(SceneTest, UidsContinueAcrossScenes) {
  const uint64_t last = Create("a")->GetUID();
  Scene other("Other", factory_);
  EXPECT_EQ(other.GetSceneRoot()->GetUID(), last + 1);
  EXPECT_EQ(other.CreateSceneObject("b")->GetUID(), last + 2);
  EXPECT_EQ(Create("c")->GetUID(), last + 3);
}

// Unlike SceneObject::SetName, the scene's setter notifies even when the name is unchanged, so
// both calls appear.
TEST_F(SceneTest, SetNameNotifiesEveryTime) {
  scene().SetName("Untitled Scene");
  scene().SetName("Mine");
  EXPECT_EQ(events_, (Names{"scene Untitled Scene", "scene Mine"}));
  EXPECT_EQ(scene().GetName(), "Mine");
}

TEST_F(SceneTest, CreatedObjectIsAnnouncedUnderTheRootBeforeItIsFiled) {
  bool under_root = false;
  bool found = true;
  // Records, inside the created notice, whether the object already hangs under the root and
  // whether FindSceneObject finds it. The flags start opposite to the expected results, so a
  // notice that never fires fails the test.
  struct Probe {
    Scene* scene;
    bool* under_root;
    bool* found;
    void On(SceneObject& object) {
      *under_root = object.GetParent() == scene->GetSceneRoot();
      *found = scene->FindSceneObject(object.GetUID()) != nullptr;
    }
  } probe{scene_.get(), &under_root, &found};
  scene().object_created_.Add(&probe, &Probe::On);
  SceneObject* object = Create("Thing");
  // Removed before the probe goes out of scope.
  scene().object_created_.Remove(&probe, &Probe::On);
  EXPECT_TRUE(under_root);
  // The object is parented before the notice but filed for lookup only after it.
  EXPECT_FALSE(found);
  EXPECT_EQ(scene().FindSceneObject(object->GetUID()), object);
  EXPECT_EQ(ChildNames(*scene().GetSceneRoot()), Names{"Thing"});
  EXPECT_EQ(Types(*object), std::vector<ComponentType>{ComponentType::Transform});
}

// a -> b -> c -> d, with a sibling of b that holds a light.
TEST_F(SceneTest, DeleteAnnouncesTheDeepestFirstWhileEachIsAliveAndDetached) {
  SceneObject* a = Create("a");
  SceneObject* b = Create("b", a);
  // CreatePointLight also registers the object among the light sources, and deletion must clear
  // that entry.
  SceneObject* light = scene().CreatePointLight("light");
  light->SetParent(*a);
  SceneObject* c = Create("c", b);
  Create("d", c);
  const uint64_t a_uid = a->GetUID();
  const uint64_t light_uid = light->GetUID();
  ASSERT_EQ(scene().GetLightSources().count(light_uid), 1u);

  std::vector<std::string> problems;
  // At each notice, the object must still be filed and still hold its transform. It must already
  // be childless and already gone from its parent's child list.
  on_deleted_ = [&](SceneObject& object) {
    if (scene().FindSceneObject(object.GetUID()) != &object) problems.push_back("not filed");
    if (object.GetTransform() == nullptr) problems.push_back("no transform");
    if (!object.GetChildren().empty()) problems.push_back(object.GetName() + " has children");
    // GetParent still points at a live object even though the object has left that parent's list.
    const std::vector<SceneObject*> siblings = object.GetParent()->GetChildren();
    if (std::find(siblings.begin(), siblings.end(), &object) != siblings.end())
      problems.push_back(object.GetName() + " still a child");
  };
  events_.clear();
  scene().DeleteSceneObject(a_uid);
  // Post-order with children by uid. b's subtree comes first (d, c, b), then light, which was
  // created after b, then a itself.
  EXPECT_EQ(events_, (Names{"deleted d", "deleted c", "deleted b", "deleted light", "deleted a"}));
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(scene().FindSceneObject(a_uid), nullptr);
  EXPECT_TRUE(scene().GetSceneRoot()->GetChildren().empty());
  EXPECT_EQ(scene().GetLightSources().count(light_uid), 0u);
}

TEST_F(SceneTest, DeleteLeavesInternalObjectsInPlace) {
  SceneObject* a = Create("a");
  SceneObject* gizmo = Create("_gizmo", a);
  gizmo->SetInternal(true);

  events_.clear();
  // Deleting an internal object directly does nothing: it sends no notice and the gizmo stays
  // under a.
  scene().DeleteSceneObject(gizmo->GetUID());
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(gizmo->GetParent(), a);

  // The subscriber moves the gizmo out while its old parent is still alive.
  on_deleted_ = [&](SceneObject& object) {
    EXPECT_EQ(gizmo->GetParent(), &object);
    // The move happens during a's notice, before a is destroyed, so the gizmo survives with the
    // root as its parent.
    scene().ReparentSceneObject(gizmo->GetUID(), scene().GetSceneRoot()->GetUID());
  };
  scene().DeleteSceneObject(a->GetUID());
  // Only a is announced; the internal gizmo is not.
  EXPECT_EQ(events_, Names{"deleted a"});
  ASSERT_EQ(scene().FindSceneObject(gizmo->GetUID()), gizmo);
  EXPECT_EQ(gizmo->GetParent(), scene().GetSceneRoot());
  EXPECT_EQ(ChildNames(*scene().GetSceneRoot()), Names{"_gizmo"});
}

// Without a subscriber that moves them, internal children go to the root rather than keep a
// destroyed parent (the sanitizer would catch the world-matrix walk otherwise).
TEST_F(SceneTest, DeleteMovesUnclaimedInternalChildrenToTheRoot) {
  SceneObject* a = Create("a");
  SceneObject* b = Create("b", a);
  SceneObject* grid = Create("grid", b);
  grid->SetInternal(true);
  // This translation would show in grid's parent world matrix if grid still hung under a or b.
  a->GetTransform()->translation_.Set(glm::vec3(1, 0, 0));
  scene().DeleteSceneObject(a->GetUID());
  ASSERT_EQ(scene().FindSceneObject(grid->GetUID()), grid);
  EXPECT_EQ(grid->GetParent(), scene().GetSceneRoot());
  // The identity shows that grid now hangs under the root, whose transform is the identity by
  // default.
  EXPECT_EQ(grid->GetParentWorldMatrix(), glm::mat4(1.0f));
  EXPECT_EQ(ChildNames(*scene().GetSceneRoot()), Names{"grid"});
}

TEST_F(SceneTest, DuplicateCopiesComponentsAndOrdinaryChildrenUnderTheRoot) {
  SceneObject* holder = Create("holder");
  SceneObject* lamp = scene().CreatePointLight("Lamp");
  lamp->SetParent(*holder);
  // Hidden and disabled on the original; the copy comes out enabled and shown anyway.
  lamp->SetHidden(true);
  lamp->SetEnabled(false);
  lamp->GetTransform()->translation_.Set(glm::vec3(1, 2, 3));
  auto* light = lamp->GetComponent<PointLight>(ComponentType::Light);
  light->linear_atten_.Set(0.5);
  Create("child", lamp);
  // The internal child is left out of the copy.
  Create("_gizmo", lamp)->SetInternal(true);

  events_.clear();
  SceneObject* copy = scene().DuplicateSceneObject(lamp->GetUID());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "Copy of Lamp");
  EXPECT_EQ(copy->GetParent(), scene().GetSceneRoot());
  EXPECT_TRUE(copy->IsEnabled());
  EXPECT_FALSE(copy->IsHidden());
  // Created notices come parent first, and the internal child gets none.
  EXPECT_EQ(events_, (Names{"created Copy of Lamp", "created Copy of child"}));
  // The copy is registered as a light source like the original.
  EXPECT_EQ(scene().GetLightSources().count(copy->GetUID()), 1u);

  EXPECT_EQ(Types(*copy), Types(*lamp));
  auto* copied_light = copy->GetComponent<PointLight>(ComponentType::Light);
  ASSERT_NE(copied_light, nullptr);
  // A separate light instance that carries the copied attenuation of 0.5.
  EXPECT_NE(copied_light, light);
  EXPECT_EQ(copied_light->linear_atten_.Get(), 0.5);
  // Separate transform instances with equal matrices.
  EXPECT_NE(copy->GetTransform(), lamp->GetTransform());
  EXPECT_EQ(copy->GetTransform()->GetMatrix(), lamp->GetTransform()->GetMatrix());

  EXPECT_EQ(ChildNames(*copy), Names{"Copy of child"});
  EXPECT_EQ(ChildNames(*lamp), (Names{"child", "_gizmo"}));
  // The copy goes under the root, after holder because its uid is newer. It does not go under
  // holder beside lamp.
  EXPECT_EQ(ChildNames(*scene().GetSceneRoot()), (Names{"holder", "Copy of Lamp"}));
}

// Runs `work` on a thread with a stack of `bytes`, and waits for it.
void RunOnStack(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  // An ASSERT in a void function returns from it on failure, so a failed setup never starts the
  // thread.
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create needs. Its
  // argument is the address of work, cast back to the function type.
  auto entry = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // const_cast only to fit the void* parameter; entry treats it as const again.
  ASSERT_EQ(pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work)),
            0);
  // The attributes are no longer needed once the thread exists.
  pthread_attr_destroy(&attributes);
  // Joining keeps work and everything it captures alive until the thread has finished.
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// The deepest chain a scene file may hold duplicates and deletes on a small thread's stack, with
// the notices in the order a shallow tree gives them.
TEST_F(SceneTest, DeepChainsDuplicateAndDeleteOnASmallStack) {
  // At 10000 levels, a 256 KiB stack leaves about 26 bytes per level, too few for one stack frame
  // per level.
  constexpr int kDepth = 10000;
  SceneObject* top = nullptr;
  SceneObject* parent = nullptr;
  // Each link goes under the previous one; the first has no parent and lands under the root.
  for (int i = 0; i < kDepth; ++i) {
    parent = Create("Link " + std::to_string(i), parent);
    if (top == nullptr) top = parent;
  }
  const uint64_t top_uid = top->GetUID();
  const uint64_t last_uid = parent->GetUID();
  events_.clear();
  SceneObject* copy = nullptr;
  // The duplicate runs on the small stack. copy is written on that thread and read here only after
  // the join.
  RunOnStack(256 * 1024, [&] { copy = scene().DuplicateSceneObject(top_uid); });
  ASSERT_NE(copy, nullptr);
  // One created notice per link, from the top copy down to the deepest.
  ASSERT_EQ(events_.size(), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(events_.front(), "created Copy of Link 0");
  EXPECT_EQ(events_.back(), "created Copy of Link 9999");
  // Copies take the next uids, in pre-order, and each lies under the copy of its parent.
  int depth = 0;
  uint64_t expected_uid = last_uid + 1;
  // Follows the single-child chain downward. depth counts the links reached, so kDepth means the
  // whole chain was copied.
  for (SceneObject* link = copy; link != nullptr; ++depth) {
    EXPECT_EQ(link->GetUID(), expected_uid++);
    if (link->GetName() != "Copy of Link " + std::to_string(depth)) {
      ADD_FAILURE() << link->GetName() << " at depth " << depth;
      break;
    }
    const std::vector<SceneObject*>& children = link->Children();
    // The ASSERT ends the test if a copy has more than one child.
    ASSERT_LE(children.size(), 1u);
    link = children.empty() ? nullptr : children.front();
  }
  EXPECT_EQ(depth, kDepth);
  // The original chain and its copy are the root's only children, the original first by uid.
  EXPECT_EQ(ChildNames(*scene().GetSceneRoot()), (Names{"Link 0", "Copy of Link 0"}));

  const uint64_t copy_uid = copy->GetUID();
  // Deletes the original chain, then the copy, each on its own small-stack thread.
  for (const uint64_t uid : {top_uid, copy_uid}) {
    events_.clear();
    RunOnStack(256 * 1024, [&] { scene().DeleteSceneObject(uid); });
    ASSERT_EQ(events_.size(), static_cast<std::size_t>(kDepth));
    const std::string prefix = uid == top_uid ? "deleted Link " : "deleted Copy of Link ";
    // Deepest link first, then its parent, with the top link last.
    EXPECT_EQ(events_.front(), prefix + "9999");
    EXPECT_EQ(events_[1], prefix + "9998");
    EXPECT_EQ(events_.back(), prefix + "0");
  }
  EXPECT_TRUE(scene().GetSceneRoot()->GetChildren().empty());
}

// A subscriber that deletes an object the walk has yet to reach leaves the walk to the rest.
TEST_F(SceneTest, DeleteSkipsWhatASubscriberDeletedMeanwhile) {
  SceneObject* a = Create("a");
  SceneObject* b = Create("b", a);
  SceneObject* c = Create("c", a);
  Create("d", c);
  const uint64_t c_uid = c->GetUID();
  on_deleted_ = [&](SceneObject& object) {
    // Deletes c from inside b's notice; c is a later sibling of b that the walk has yet to reach.
    if (&object == b) scene().DeleteSceneObject(c_uid);
  };
  events_.clear();
  scene().DeleteSceneObject(a->GetUID());
  // d and c are announced from the nested call within b's notice. The outer walk then goes on to a
  // without visiting c again.
  EXPECT_EQ(events_, (Names{"deleted b", "deleted d", "deleted c", "deleted a"}));
  EXPECT_TRUE(scene().GetSceneRoot()->GetChildren().empty());
}

TEST_F(SceneTest, ReparentToTheRootKeepsTheWorldPlacement) {
  SceneObject* parent = Create("parent");
  SceneObject* child = Create("child", parent);
  parent->GetTransform()->translation_.Set(glm::vec3(1, 0, 0));
  child->GetTransform()->translation_.Set(glm::vec3(0, 2, 0));
  scene().ReparentSceneObject(child->GetUID(), scene().GetSceneRoot()->GetUID());
  EXPECT_EQ(child->GetParent(), scene().GetSceneRoot());
  // World position was (1, 0, 0) + (0, 2, 0) = (1, 2, 0). Under the identity root, the local
  // translation takes that value.
  ExpectNear(child->GetTransform()->translation_.Get(), glm::vec3(1, 2, 0));
}

TEST_F(SceneTest, ReparentUnderATurnedParentKeepsTheWorldPlacement) {
  SceneObject* object = Create("object");
  object->GetTransform()->translation_.Set(glm::vec3(3, 0, 0));
  object->GetTransform()->rotation_.Set(glm::vec3(10, 20, 30));
  SceneObject* parent = Create("parent");
  parent->GetTransform()->translation_.Set(glm::vec3(0, 1, 0));
  parent->GetTransform()->rotation_.Set(glm::vec3(0, 0, 90));
  parent->GetTransform()->scale_.Set(glm::vec3(2, 2, 2));
  // The object hangs under the identity root, so its local matrix is its world matrix.
  const glm::mat4 world = object->GetTransform()->GetMatrix();

  scene().ReparentSceneObject(object->GetUID(), parent->GetUID());
  ASSERT_EQ(object->GetParent(), parent);
  // Parent world matrix times the new local matrix must reproduce the old world matrix, entry by
  // entry.
  const glm::mat4 now = object->GetParentWorldMatrix() * object->GetTransform()->GetMatrix();
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(now[column][row], world[column][row], 1e-4f);
  // The parent's scale of 2 is cancelled by a local scale of 1/2.
  ExpectNear(object->GetTransform()->scale_.Get(), glm::vec3(0.5f, 0.5f, 0.5f));
}

// Scales of 0 (which the inspector accepts) make the world matrices singular. Re-parenting keeps
// the world placement wherever some local placement gives it; under a parent that is scaled to
// nothing no local placement does, and the object keeps its local values with a warning. No row
// may leave a non-finite number in the transform.
TEST_F(SceneTest, ReparentingWithScalesOfZeroStaysFinite) {
  std::vector<std::string> warnings;
  Debug::Log.AttachListener("SceneTestWarnings", [&warnings](std::string message, Priority p) {
    if (p == Priority::Warning) warnings.push_back(message);
  });
  const struct {
    const char* label;
    glm::vec3 object_scale;
    glm::vec3 object_rotation;
    glm::vec3 old_parent_scale;  // of the object's parent before the move
    glm::vec3 new_parent_scale;
    bool to_root;
    bool kept;  // whether the world placement can be kept
  } rows[] = {
      {"object flat in x", {0, 1, 1}, {10, 20, 30}, {1, 1, 1}, {2, 2, 2}, false, true},
      {"object flat in y", {1, 0, 1}, {10, 20, 30}, {1, 1, 1}, {2, 2, 2}, false, true},
      {"object a line", {0, 0, 1.5f}, {10, 20, 30}, {1, 1, 1}, {2, 3, 2}, false, true},
      {"object a line along x", {-2, 0, 0}, {10, 20, 30}, {1, 1, 1}, {2, 3, 2}, false, true},
      {"object a point", {0, 0, 0}, {10, 20, 30}, {1, 1, 1}, {2, 2, 2}, false, true},
      {"object flat, to the root", {1, 1, 0}, {10, 20, 30}, {1, 1, 1}, {1, 1, 1}, true, true},
      // Turned about the axis its old parent flattens, so that no shear arises.
      {"old parent flat, to the root", {1, 1, 1}, {25, 0, 0}, {0, 1, 1}, {1, 1, 1}, true, true},
      {"old parent flat, to a parent", {1, 2, 1}, {0, 0, 25}, {1, 1, 0}, {2, 2, 2}, false, true},
      {"new parent flat", {1, 1, 1}, {10, 20, 30}, {1, 1, 1}, {1, 0, 1}, false, false},
      {"new parent a point", {1, 1, 1}, {10, 20, 30}, {1, 1, 1}, {0, 0, 0}, false, false},
      {"both flat", {0, 1, 1}, {10, 20, 30}, {1, 1, 1}, {0, 1, 1}, false, false},
  };
  // Checks all three components for NaN or infinity.
  const auto finite = [](const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  // Each row builds three fresh objects and deletes them at the end, so rows do not share state.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    warnings.clear();
    SceneObject* old_parent = Create("old parent");
    // The old parent is moved and turned so that the starting world matrix is not trivial.
    old_parent->GetTransform()->translation_.Set(glm::vec3(-1, 0.5f, 2));
    old_parent->GetTransform()->rotation_.Set(glm::vec3(40, 0, 15));
    old_parent->GetTransform()->scale_.Set(row.old_parent_scale);
    SceneObject* object = Create("object", old_parent);
    Transform& t = *object->GetTransform();
    t.translation_.Set(glm::vec3(3, 1, -2));
    t.rotation_.Set(row.object_rotation);
    t.scale_.Set(row.object_scale);
    SceneObject* new_parent = Create("new parent");
    new_parent->GetTransform()->translation_.Set(glm::vec3(0, 1, 0));
    new_parent->GetTransform()->rotation_.Set(glm::vec3(0, 35, 90));
    new_parent->GetTransform()->scale_.Set(row.new_parent_scale);
    // World matrix before the move, compared in the rows where it can be kept.
    const glm::mat4 world = object->GetParentWorldMatrix() * t.GetMatrix();
    // Local values before the move, compared in the rows where the placement cannot be kept.
    const glm::vec3 translation = t.translation_.Get();
    const glm::vec3 rotation = t.rotation_.Get();
    const glm::vec3 scale = t.scale_.Get();

    SceneObject* target = row.to_root ? scene().GetSceneRoot() : new_parent;
    scene().ReparentSceneObject(object->GetUID(), target->GetUID());
    ASSERT_EQ(object->GetParent(), target);
    EXPECT_TRUE(finite(t.translation_.Get()));
    EXPECT_TRUE(finite(t.rotation_.Get()));
    EXPECT_TRUE(finite(t.scale_.Get()));
    if (row.kept) {
      // A kept placement must not warn.
      EXPECT_TRUE(warnings.empty());
      const glm::mat4 now = object->GetParentWorldMatrix() * t.GetMatrix();
      for (int column = 0; column < 4; ++column)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(now[column][r], world[column][r], 1e-4f);
    } else {
      // Exactly one warning, naming the object and its new parent.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0],
                "\"object\" keeps its local Translation, Rotation and Scale under \"new "
                "parent\": its world placement cannot be kept there");
      EXPECT_EQ(t.translation_.Get(), translation);
      EXPECT_EQ(t.rotation_.Get(), rotation);
      EXPECT_EQ(t.scale_.Get(), scale);
    }
    // Removes all three so the next row starts with a root that has no leftover children. The
    // object goes first; it now hangs under the target.
    scene().DeleteSceneObject(object->GetUID());
    scene().DeleteSceneObject(old_parent->GetUID());
    scene().DeleteSceneObject(new_parent->GetUID());
  }
  Debug::Log.DetachListener("SceneTestWarnings");
}

// Each row is a re-parenting that must change nothing and notify nothing.
TEST_F(SceneTest, RefusedReparentingChangesNothing) {
  SceneObject* a = Create("a");
  SceneObject* b = Create("b", a);
  SceneObject* c = Create("c", b);
  a->GetTransform()->translation_.Set(glm::vec3(1, 2, 3));
  // Subscribes directly to a's parent notices, so a refused move that still notified would show up
  // in events_.
  a->parent_changed_.Add(this, &SceneTest::OnParentChanged);
  events_.clear();
  // The counter holds the next uid to assign, so 100 past it is a uid no object has.
  const uint64_t unknown = SceneObject::uid_counter_ + 100;
  const struct {
    const char* label;
    uint64_t uid, parent_uid;
  } rows[] = {
      {"under itself", a->GetUID(), a->GetUID()},
      {"under its grandchild", a->GetUID(), c->GetUID()},
      {"under an unknown object", a->GetUID(), unknown},
      {"an unknown object", unknown, b->GetUID()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    scene().ReparentSceneObject(row.uid, row.parent_uid);
    EXPECT_TRUE(events_.empty());
    // Parent, local translation and children must be as they were before each row.
    EXPECT_EQ(a->GetParent(), scene().GetSceneRoot());
    EXPECT_EQ(a->GetTransform()->translation_.Get(), glm::vec3(1, 2, 3));
    EXPECT_EQ(ChildNames(*a), Names{"b"});
  }
  a->parent_changed_.Remove(this, &SceneTest::OnParentChanged);
}

// Evaluate shows the animated values at a time without a simulation step, even for a running
// system whose period of 0 would emit on any step.
TEST_F(SceneTest, EvaluateSetsAnimatedValuesWithoutAStep) {
  SceneObject* emitter = scene().CreateParticleSystem("emitter");
  auto* particles = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  ASSERT_NE(particles, nullptr);
  particles->period_.Set(0.0);
  ConstantCurve x_curve(4.0f);
  // Curves are attached through each vector part's raw curve_ pointer. They are stack locals, so
  // the test detaches them before it ends.
  emitter->GetTransform()->translation_.GetPropertyX()->curve_ = &x_curve;
  ConstantCurve y_curve(7.0f);
  emitter->GetTransform()->translation_.GetPropertyY()->curve_ = &y_curve;
  // With animate_ cleared, Y is not evaluated, so its curve is never sampled and Y keeps 0.
  emitter->GetTransform()->translation_.GetPropertyY()->animate_ = false;
  scene().Start();

  // 2.5 is passed straight to the curve as the sample time.
  scene().Evaluate(2.5f);
  EXPECT_EQ(x_curve.sampled_at_, std::vector<float>{2.5f});
  EXPECT_TRUE(y_curve.sampled_at_.empty());
  // X from its curve, Y and Z left at their defaults.
  EXPECT_EQ(emitter->GetTransform()->translation_.Get(), glm::vec3(4, 0, 0));
  // Nothing was emitted although the period is 0, so Evaluate ran no simulation step.
  EXPECT_EQ(particles->GetEmittedCount(), 0u);
  EXPECT_EQ(particles->GetCountdown(), 0.0);
  emitter->GetTransform()->translation_.GetPropertyX()->curve_ = nullptr;
  emitter->GetTransform()->translation_.GetPropertyY()->curve_ = nullptr;
}

// The particle system of an object steps with the property values from before this update; the
// curve's probe sees that the step has happened already. Disabled objects and vector parts are
// evaluated too; properties whose animate flag is cleared are not.
TEST_F(SceneTest, UpdateStepsParticlesBeforeEvaluatingProperties) {
  SceneObject* emitter = scene().CreateParticleSystem("emitter");
  emitter->SetEnabled(false);
  auto* particles = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  ASSERT_NE(particles, nullptr);
  ConstantCurve period_curve(0.5f);
  // 99 means the probe never ran.
  uint32_t emitted_when_sampled = 99;
  // Runs while the period property is evaluated and reads how many particles had been emitted by
  // then.
  period_curve.probe_ = [&] { emitted_when_sampled = particles->GetEmittedCount(); };
  particles->period_.curve_ = &period_curve;

  SceneObject* mover = Create("mover");
  ConstantCurve x_curve(4.0f);
  mover->GetTransform()->translation_.GetPropertyX()->curve_ = &x_curve;
  ConstantCurve y_curve(7.0f);
  mover->GetTransform()->translation_.GetPropertyY()->curve_ = &y_curve;
  mover->GetTransform()->translation_.GetPropertyY()->animate_ = false;

  scene().Start();
  // Start reaches the system even though its object is disabled.
  ASSERT_TRUE(particles->IsSimulating());
  scene().Update(1.5f, 0.2f);  // 0.2 s is past the period of 0.1 s: one emission

  // One emission was already counted when the period was sampled, so the step came first.
  EXPECT_EQ(emitted_when_sampled, 1u);
  EXPECT_EQ(particles->GetParticles().size(), 1u);
  EXPECT_DOUBLE_EQ(particles->GetCountdown(), static_cast<double>(0.1f));  // the old period
  EXPECT_DOUBLE_EQ(particles->period_.Get(), 0.5);
  // Sampled once, at the update time of 1.5 rather than at the step length of 0.2.
  EXPECT_EQ(period_curve.sampled_at_, std::vector<float>{1.5f});
  EXPECT_EQ(mover->GetTransform()->translation_.Get(), glm::vec3(4, 0, 0));
  EXPECT_TRUE(y_curve.sampled_at_.empty());
  // The transform's matrix reflects the new translation right after Update.
  EXPECT_EQ(mover->GetTransform()->GetMatrix()[3], glm::vec4(4, 0, 0, 1));
}

TEST_F(SceneTest, StartStopAndResetReachRegisteredParticleSystems) {
  SceneObject* emitter = scene().CreateParticleSystem("emitter");
  auto* particles = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  SceneObject* gone = scene().CreateParticleSystem("gone");
  EXPECT_EQ(scene().GetParticleSystems().size(), 2u);
  // Deleting the object also takes its system off the scene's list, so only emitter's system is
  // left to start.
  scene().DeleteSceneObject(gone->GetUID());

  scene().Start();
  EXPECT_TRUE(particles->IsSimulating());
  // The prepass runs before the step; the disabled-subtree test shows the step emits from the
  // matrix the prepass records.
  scene().UpdatePrepass();
  // 0.2 s is past the default period, so one particle is emitted, as in the update test above.
  scene().Update(0.0f, 0.2f);
  EXPECT_EQ(particles->GetParticles().size(), 1u);
  // Reset clears the particles but leaves the system simulating.
  scene().Reset();
  EXPECT_TRUE(particles->IsSimulating());
  EXPECT_TRUE(particles->GetParticles().empty());
  scene().Stop();
  EXPECT_FALSE(particles->IsSimulating());
}

TEST_F(SceneTest, UpdatePrepassSkipsDisabledSubtrees) {
  SceneObject* parent = Create("parent");
  parent->GetTransform()->translation_.Set(glm::vec3(0, 0, 2));
  SceneObject* emitter = scene().CreateParticleSystem("emitter");
  emitter->SetParent(*parent);
  emitter->GetTransform()->translation_.Set(glm::vec3(1, 0, 0));
  SceneObject* sphere = scene().CreateSphereCollider("sphere");
  sphere->SetParent(*parent);
  SceneObject* plane = scene().CreatePlaneCollider("plane");
  // Hidden objects still count as colliders; the disabled one does not.
  plane->SetHidden(true);
  SceneObject* off = scene().CreateSphereCollider("off");
  off->SetEnabled(false);
  auto* particles = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  scene().Start();

  scene().UpdatePrepass();
  // Colliders come with their world matrices, in tree order. The sphere under parent comes before
  // the plane, which sits under the root.
  Scene::ObjectMatrices colliders = scene().GetColliders();
  ASSERT_EQ(colliders.size(), 2u);
  EXPECT_EQ(colliders[0].first, sphere);
  // The sphere inherits parent's translation of (0, 0, 2).
  EXPECT_EQ(colliders[0].second[3], glm::vec4(0, 0, 2, 1));
  EXPECT_EQ(colliders[1].first, plane);
  scene().Update(0.0f, 0.2f);
  ASSERT_EQ(particles->GetParticles().size(), 1u);
  // Emitted at the world origin of the emitter, then moved for 0.2 s at (5, 5, 0).
  ExpectNear(particles->GetParticles()[0]->position, glm::vec3(2, 1, 2));

  // Under a disabled parent the emitter keeps the matrix of the last visit.
  parent->SetEnabled(false);
  emitter->GetTransform()->translation_.Set(glm::vec3(-10, 0, 0));
  scene().UpdatePrepass();
  // Only the plane remains: the disabled parent's whole subtree, sphere included, is skipped.
  EXPECT_TRUE(scene().GetColliders().size() == 1u && scene().GetColliders()[0].first == plane);
  scene().Reset();
  scene().Update(0.0f, 0.2f);
  ASSERT_EQ(particles->GetParticles().size(), 1u);
  // The same (2, 1, 2): the kept matrix is used, not the new local (-10, 0, 0).
  ExpectNear(particles->GetParticles()[0]->position, glm::vec3(2, 1, 2));
}

TEST_F(SceneTest, RenderPrepassListsLightsOfTheEnabledTree) {
  SceneObject* key = scene().CreateDirectionalLight("Key Light");
  SceneObject* holder = Create("holder");
  holder->GetTransform()->translation_.Set(glm::vec3(0, 5, 0));
  SceneObject* lamp = scene().CreatePointLight("lamp");
  lamp->SetParent(*holder);
  SceneObject* off = scene().CreatePointLight("off");
  off->SetEnabled(false);
  // The disabled light still counts as a light source but is left out of the prepass list.
  EXPECT_EQ(scene().GetLightSources().size(), 3u);

  scene().RenderPrepass();
  Scene::ObjectMatrices lights = scene().GetLights();
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0].first, key);
  EXPECT_EQ(lights[1].first, lamp);
  // lamp's world translation is holder's (0, 5, 0).
  EXPECT_EQ(lights[1].second[3], glm::vec4(0, 5, 0, 1));

  // Disabling the holder drops lamp from the list as well.
  holder->SetEnabled(false);
  scene().RenderPrepass();
  ASSERT_EQ(scene().GetLights().size(), 1u);
  EXPECT_EQ(scene().GetLights()[0].first, key);
}

// The list follows the tree (pre-order, siblings by uid), not the order the lights were made,
// and leaves out objects that lost their light or were deleted.
TEST_F(SceneTest, RenderPrepassListsLightsInTreeOrder) {
  SceneObject* lamp = scene().CreatePointLight("lamp");
  SceneObject* top = scene().CreateDirectionalLight("top");
  SceneObject* holder = Create("holder");
  holder->GetTransform()->translation_.Set(glm::vec3(1, 2, 3));
  holder->GetTransform()->rotation_.Set(glm::vec3(10, 20, 30));
  lamp->SetParent(*holder);
  lamp->GetTransform()->translation_.Set(glm::vec3(0.5f, 0, 0));
  SceneObject* gone = scene().CreatePointLight("gone");
  SceneObject* bare = scene().CreatePointLight("bare");
  // bare keeps its object but loses its light, and gone is deleted; neither may appear.
  bare->RemoveComponent(ComponentType::Light);
  scene().DeleteSceneObject(gone->GetUID());

  scene().RenderPrepass();
  const Scene::ObjectMatrices lights = scene().GetLights();
  ASSERT_EQ(lights.size(), 2u);
  // top comes before lamp although lamp was made first, because lamp now hangs under holder, which
  // is newer than top.
  EXPECT_EQ(lights[0].first, top);
  EXPECT_EQ(lights[1].first, lamp);
  // Root, then holder, then lamp: ancestors multiply root first.
  const glm::mat4 world = scene().GetSceneRoot()->GetTransform()->GetMatrix() *
                          holder->GetTransform()->GetMatrix() * lamp->GetTransform()->GetMatrix();
  EXPECT_EQ(lights[1].second, world);
}

TEST_F(SceneTest, RenderCamIsStableWhileTheObjectsStayTheSame) {
  SceneObject* first = scene().CreateCamera("first");
  SceneObject* second = scene().CreateCamera("second");
  second->SetEnabled(false);
  Create("plain");
  // Each camera gets the general created notice and then the camera notice; the plain object gets
  // only the first.
  EXPECT_EQ(events_, (Names{"created first", "camera first", "created second", "camera second",
                            "created plain"}));
  SceneObject* cam = scene().GetRenderCam();
  // Either camera may be chosen, but the choice must repeat on a second call and head
  // GetRenderCams.
  EXPECT_TRUE(cam == first || cam == second);
  EXPECT_EQ(scene().GetRenderCam(), cam);
  // The disabled camera is still counted.
  std::vector<SceneObject*> cams = scene().GetRenderCams();
  ASSERT_EQ(cams.size(), 2u);
  EXPECT_EQ(cams[0], cam);
}

// Returns "(none)" for a null material, otherwise the material's name, for use with EXPECT_STREQ.
const char* MaterialName(Material* material) {
  return material == nullptr ? "(none)" : material->GetName().c_str();
}

struct ReadyMadeRow {
  const char* label;
  // Calls one of the scene's ready-made creation helpers.
  std::function<SceneObject*(Scene&)> create;
  // Exact types, in GetComponents order.
  std::vector<ComponentType> types;
  const char* material;  // of the MeshRenderer, or of the ParticleSystem; null for neither
};

// The particle object carries a Sphere geometry and its material on the system itself. Lights,
// cameras and colliders carry no material.
const ReadyMadeRow kReadyMade[] = {
    {"Mesh",
     [](Scene& s) { return s.CreateMesh("Mesh", "Teapot"); },
     {ComponentType::Transform, ComponentType::Geometry, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"Plane",
     [](Scene& s) { return s.CreatePlane("Plane"); },
     {ComponentType::Transform, ComponentType::Plane, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"Sphere",
     [](Scene& s) { return s.CreateSphere("Sphere"); },
     {ComponentType::Transform, ComponentType::Sphere, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"Cylinder",
     [](Scene& s) { return s.CreateCylinder("Cylinder"); },
     {ComponentType::Transform, ComponentType::Cylinder, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"Cone",
     [](Scene& s) { return s.CreateCone("Cone"); },
     {ComponentType::Transform, ComponentType::Cone, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"Ring",
     [](Scene& s) { return s.CreateRing("Ring"); },
     {ComponentType::Transform, ComponentType::Ring, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"SurfaceOfRevolution",
     [](Scene& s) { return s.CreateSurfaceOfRevolution("Surface"); },
     {ComponentType::Transform, ComponentType::SurfaceOfRevolution, ComponentType::MeshRenderer},
     "Blinn-Phong Material"},
    {"ParticleSystem",
     [](Scene& s) { return s.CreateParticleSystem("Particles"); },
     {ComponentType::Transform, ComponentType::Sphere, ComponentType::ParticleSystem},
     "Blinn-Phong Material"},
    {"PointLight",
     [](Scene& s) { return s.CreatePointLight("Point"); },
     {ComponentType::Transform, ComponentType::PointLight},
     nullptr},
    {"DirectionalLight",
     [](Scene& s) { return s.CreateDirectionalLight("Directional"); },
     {ComponentType::Transform, ComponentType::DirectionalLight},
     nullptr},
    {"Camera",
     [](Scene& s) { return s.CreateCamera("Camera"); },
     {ComponentType::Transform, ComponentType::Camera},
     nullptr},
    {"SphereCollider",
     [](Scene& s) { return s.CreateSphereCollider("Sphere Collider"); },
     {ComponentType::Transform, ComponentType::SphereCollider},
     nullptr},
    {"PlaneCollider",
     [](Scene& s) { return s.CreatePlaneCollider("Plane Collider"); },
     {ComponentType::Transform, ComponentType::PlaneCollider},
     nullptr},
};

// Components, the object's place, the notice order (created before the further components
// arrive) and the material of every ready-made object.
TEST_F(SceneTest, ReadyMadeObjectsCarryTheirComponents) {
  for (const ReadyMadeRow& row : kReadyMade) {
    SCOPED_TRACE(row.label);
    std::vector<ComponentType> at_creation;
    // Captures the component types present at the moment the created notice fires.
    struct Probe {
      std::vector<ComponentType>* types;
      void On(SceneObject& object) { *types = Types(object); }
    } probe{&at_creation};
    scene().object_created_.Add(&probe, &Probe::On);
    SceneObject* object = row.create(scene());
    scene().object_created_.Remove(&probe, &Probe::On);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(at_creation, std::vector<ComponentType>{ComponentType::Transform});
    EXPECT_EQ(object->GetParent(), scene().GetSceneRoot());
    EXPECT_EQ(scene().FindSceneObject(object->GetUID()), object);
    EXPECT_EQ(Types(*object), row.types);
    auto* renderer = object->GetComponent<MeshRenderer>(ComponentType::MeshRenderer);
    auto* particles = object->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
    if (row.material == nullptr) {
      EXPECT_EQ(renderer, nullptr);
      EXPECT_EQ(particles, nullptr);
    } else {
      // The material comes from the renderer if there is one, otherwise from the particle system's
      // material property.
      Material* material = renderer ? renderer->GetMaterial() : particles->material_.Get();
      EXPECT_STREQ(MaterialName(material), row.material);
    }
    auto* geometry = object->GetComponent<Geometry>(ComponentType::Geometry);
    // Every object with a Geometry component must have a mesh.
    if (geometry != nullptr) {
      EXPECT_NE(geometry->GetMesh(), nullptr);
    }
  }
  // No errors may be logged across all the rows.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SceneTest, CreateMeshRefersToTheNamedMesh) {
  SceneObject* object = scene().CreateMesh("Pot", "Teapot");
  EXPECT_EQ(object->GetName(), "Pot");
  // The very Mesh the asset manager holds.
  EXPECT_EQ(object->GetComponent<Geometry>(ComponentType::Geometry)->GetMesh(),
            scene().GetAssetManager().GetMesh("Teapot"));
}

// A mesh the user unloaded, or one whose file was missing, is logged; the object still comes,
// with an empty "Mesh" and the usual material.
TEST_F(SceneTest, CreateMeshWithAMissingMeshMakesAnObjectWithoutMesh) {
  // Unloads a built-in mesh, so the first pass covers an unloaded mesh and the second an unknown
  // name.
  scene().GetAssetManager().UnloadMesh("Cube");
  for (const char* mesh_name : {"Cube", "No Such Mesh"}) {
    SCOPED_TRACE(mesh_name);
    errors_.clear();
    SceneObject* object = scene().CreateMesh("Box", mesh_name);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(scene().FindSceneObject(object->GetUID()), object);
    auto* geometry = object->GetComponent<Geometry>(ComponentType::Geometry);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetMesh(), nullptr);
    EXPECT_STREQ(
        MaterialName(
            object->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->GetMaterial()),
        "Blinn-Phong Material");
    // The error names both the mesh and the object that was created without it.
    EXPECT_NE(std::find(errors_.begin(), errors_.end(),
                        std::string("Mesh \"") + mesh_name +
                            "\" not found: \"Box\" was created without a mesh"),
              errors_.end());
  }
}

TEST_F(SceneTest, CreateArrowBuildsHeadAndShaftUnderAParent) {
  events_.clear();
  SceneObject* arrow = scene().CreateArrow("X", "Pyramid");
  // Head and shaft are created and announced before the arrow object they hang under.
  EXPECT_EQ(events_, (Names{"created X Arrowhead", "created X Arrowshaft", "created X"}));
  EXPECT_EQ(arrow->GetName(), "X");
  EXPECT_EQ(arrow->GetParent(), scene().GetSceneRoot());
  std::vector<SceneObject*> pieces = arrow->GetChildren();
  ASSERT_EQ(pieces.size(), 2u);
  const struct {
    const char* name;
    const char* mesh;
    glm::vec3 scale, translation;
  } expected[] = {
      {"X Arrowhead", "Pyramid", glm::vec3(0.07f), glm::vec3(0, 0.3f, 0)},
      {"X Arrowshaft", "Cube", glm::vec3(0.01f, 0.28f, 0.01f), glm::vec3(0, 0.14f, 0)},
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].name);
    SceneObject* piece = pieces[i];
    EXPECT_EQ(piece->GetName(), expected[i].name);
    // Exact equality, since the expected values are set rather than computed.
    EXPECT_EQ(piece->GetTransform()->scale_.Get(), expected[i].scale);
    EXPECT_EQ(piece->GetTransform()->translation_.Get(), expected[i].translation);
    EXPECT_EQ(piece->GetComponent<Geometry>(ComponentType::Geometry)->GetMesh(),
              scene().GetAssetManager().GetMesh(expected[i].mesh));
    // Both pieces share the asset manager's default material.
    EXPECT_EQ(piece->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->GetMaterial(),
              scene().GetAssetManager().GetDefaultMaterial());
  }
}

// Destroying a scene whose objects refer to its assets: the objects go first, so their resource
// properties leave the sets of assets that still exist. The order itself is what ASan checks (the
// other order reads freed assets); the test checks that the objects really are subscribed to the
// assets beforehand and that every set of both is gone afterwards.
TEST_F(SceneTest, DestroyingTheSceneReleasesObjectsBeforeAssets) {
  SceneObject* sphere = scene().CreateSphere("Sphere");
  scene().CreateMesh("Pot", "Teapot");
  scene().CreateParticleSystem("Particles");
  SceneObject* parent = Create("parent");
  scene().CreateCone("Cone")->SetParent(*parent);
  AssetManager& assets = scene().GetAssetManager();
  Material* material =
      sphere->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->GetMaterial();
  Mesh* teapot = assets.GetMesh("Teapot");
  ASSERT_NE(material, nullptr);
  ASSERT_NE(teapot, nullptr);
  // The objects that use the material and the mesh have already subscribed to them.
  EXPECT_GE(material->deleted_.Size(), 1u);
  EXPECT_GE(teapot->deleted_.Size(), 1u);

  struct Watcher {
    void On() {}
    void OnName(std::string) {}
  } watcher;
  // Connections the test can query afterwards for whether their link to each set still exists.
  ScopedConnection to_material = material->deleted_.Connect(&watcher, &Watcher::On);
  ScopedConnection to_mesh = teapot->deleted_.Connect(&watcher, &Watcher::On);
  ScopedConnection to_object = sphere->name_changed_.Connect(&watcher, &Watcher::OnName);
  // Destroys objects and assets; all three connections must then report that they are
  // disconnected.
  scene_.reset();
  EXPECT_FALSE(to_material.IsConnected());
  EXPECT_FALSE(to_mesh.IsConnected());
  EXPECT_FALSE(to_object.IsConnected());
}

}  // namespace
