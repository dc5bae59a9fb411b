/*
 * Tests the GizmoManager owned by the SceneViewTest fixture's view: the tree of objects it builds,
 * how its size follows the camera, and what its drags do to an object's transform. Most tests call
 * the manager directly. Place selects an object and positions the gizmo. A TranslationBegin,
 * RotationBegin or ScaleBegin call, given the camera, a view-space point and a part's UID, starts
 * a drag. ObjectTranslated, ObjectRotated or ObjectScaled then takes mouse pixels, and
 * ManipulationDone ends the drag. The last test instead finds a part in the view's picking image
 * and sends mouse events.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "gizmomanager/gizmo_manager.h"
#include "properties/double_property.h"
#include "resource/material.h"
#include "scene/components/mesh_renderer.h"
#include "scene_view_fixture.h"

namespace {

// Used after drags on zero scales to catch a NaN or an infinity in a transform.
bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The parent's world matrix times the local one. Applied to (0,0,0,1), it gives the object's world
// origin, which is how the drag tests find where to press on a part.
glm::mat4 World(const SceneObject& object) {
  return object.GetParentWorldMatrix() * object.GetTransform()->GetMatrix();
}

// The gizmo of the view's own manager, on a camera that looks at the origin from above and aside
// so that no world axis runs along the view direction.
class GizmoManagerTest : public SceneViewTest {
 protected:
  void SetUp() override {
    SceneViewTest::SetUp();
    if (HasFatalFailure()) return;
    gizmo_ = view_->GetGizmoManager();
    ASSERT_NE(gizmo_, nullptr);
  }

  void LookObliquely() {
    // The angles are in degrees: -30 and 35 on the first two axes, with no third.
    NavCamera().pivot_.rotation_.Set(glm::vec3(-30.0f, 35.0f, 0.0f));
  }

  // Places the gizmo as the view's next paint would.
  void Place(SceneObject* object, Space space = Space::World) {
    // Selecting first sets the object to manipulate; SetTransforms then sizes and turns the gizmo
    // for this camera in the given space.
    gizmo_->OnObjectSelected(object->GetUID());
    gizmo_->SetTransforms(object, &NavCamera(), space);
  }

  glm::vec3 GizmoScale() const {
    return gizmo_->manipulator_transform_->GetTransform()->scale_.Get();
  }

  glm::vec3 GizmoFrameAxis(int i) const {
    // w = 0 makes this a direction, so the gizmo's translation drops out and column i of its
    // matrix remains, scale included.
    glm::vec4 axis(0.0f);
    axis[i] = 1.0f;
    return glm::vec3(gizmo_->manipulator_transform_->GetTransform()->GetMatrix() * axis);
  }

  // Mouse position (bottom-left convention) over a world point.
  void Pixel(glm::vec3 world, int& x, int& y) {
    // Splits the fixture's point into the separate x and y that the manager's pixel calls take.
    const QPoint p = BottomLeftPixel(world);
    x = p.x();
    y = p.y();
  }

  GizmoManager* gizmo_ = nullptr;
};

TEST_F(GizmoManagerTest, BuildsTheNamedTreeInternalAndDisabled) {
  struct Case {
    SceneObject* object;
    const char* name;
    SceneObject* parent;
    glm::vec3 translation;
    glm::vec3 rotation;
    glm::vec3 scale;
    const char* material;  // of every mesh renderer in the subtree; null: none checked
  };
  GizmoManager& g = *gizmo_;
  const glm::vec3 zero(0.0f), one(1.0f);
  // Each row gives a node's name, parent, local transform and material. Index i of planes_ is the
  // axis normal to the plane, so planes_[2] is XY. The -90 turn about Z and the 90 turn about X
  // lay a part built along Y onto X and Z: rotating (0,1,0) by -90 degrees about Z gives (1,0,0).
  const std::vector<Case> cases = {
      {g.arrows_[0], "_gizmo Arrow X", g.translator_group_, zero, {0, 0, -90}, one, "Red"},
      {g.arrows_[1], "_gizmo Arrow Y", g.translator_group_, zero, zero, one, "Green"},
      {g.arrows_[2], "_gizmo Arrow Z", g.translator_group_, zero, {90, 0, 0}, one, "Blue"},
      {g.planes_[2], "_gizmo Plane XY", g.translator_group_, {0.125f, 0.125f, 0}, zero,
       glm::vec3(0.1f), "Gray"},
      {g.planes_[1], "_gizmo Plane XZ", g.translator_group_, {0.125f, 0, 0.125f}, {90, 0, 0},
       glm::vec3(0.1f), "Gray"},
      {g.planes_[0], "_gizmo Plane YZ", g.translator_group_, {0, 0.125f, 0.125f}, {0, 90, 0},
       glm::vec3(0.1f), "Gray"},
      {g.translate_center_, "_gizmo Translate Center", g.translator_group_, zero, zero,
       glm::vec3(0.04f), "Gray"},
      {g.translator_group_, "_gizmo Translator", g.manipulator_transform_, zero, zero, one,
       nullptr},
      {g.rotator_rings_[0], "_gizmo Rotator X", g.rotator_group_, zero, {0, 0, -90},
       {0.62f, 0.025f, 0.62f}, "Red"},
      {g.rotator_rings_[1], "_gizmo Rotator Y", g.rotator_group_, zero, zero,
       {0.63f, 0.025f, 0.63f}, "Green"},
      {g.rotator_rings_[2], "_gizmo Rotator Z", g.rotator_group_, zero, {90, 0, 0},
       {0.625f, 0.025f, 0.625f}, "Blue"},
      {g.view_plane_rotator_group_, "gizmo_ View Plane Rotator", g.manipulator_, zero, zero, one,
       "Yellow"},
      {g.rotator_group_, "_gizmo Rotator", g.manipulator_transform_, zero, zero, one, nullptr},
      {g.clubs_[0], "_gizmo Club X", g.scaler_group_, zero, {0, 0, -90}, one, "Red"},
      {g.clubs_[1], "_gizmo Club Y", g.scaler_group_, zero, zero, one, "Green"},
      {g.clubs_[2], "_gizmo Club Z", g.scaler_group_, zero, {90, 0, 0}, one, "Blue"},
      {g.scale_center_, "_gizmo Scale Center", g.scaler_group_, zero, zero, glm::vec3(0.04f),
       "Gray"},
      {g.scaler_group_, "_gizmo Scaler", g.manipulator_transform_, zero, zero, one, nullptr},
      {g.manipulator_transform_, "_gizmo Manipulator Transform", g.manipulator_, zero, zero, one,
       nullptr},
      {g.manipulator_, "_gizmo Manipulator", scene_->GetSceneRoot(), zero, zero, one, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.object, nullptr);
    EXPECT_EQ(c.object->GetName(), c.name);
    EXPECT_EQ(c.object->GetParent(), c.parent);
    EXPECT_TRUE(c.object->IsInternal());
    const Transform* t = c.object->GetTransform();
    EXPECT_EQ(t->translation_.Get(), c.translation);
    EXPECT_EQ(t->rotation_.Get(), c.rotation);
    EXPECT_EQ(t->scale_.Get(), c.scale);
    if (c.material == nullptr) continue;
    int renderers = 0;
    // A std::function is used because the lambda calls itself for each child.
    std::function<void(SceneObject&)> check = [&](SceneObject& object) {
      if (auto* r = object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)) {
        ++renderers;
        ASSERT_NE(r->GetMaterial(), nullptr);
        EXPECT_EQ(r->GetMaterial()->GetName(), c.material);
      }
      for (SceneObject* child : object.GetChildren()) check(*child);
    };
    check(*c.object);
    // Every part that has a material row must have at least one renderer somewhere below it.
    EXPECT_GT(renderers, 0);
  }
  // Until a drag starts, the whole gizmo is disabled, hidden and without an active part.
  EXPECT_FALSE(g.manipulator_->IsEnabled());
  EXPECT_TRUE(g.manipulator_->IsHidden());
  EXPECT_FALSE(gizmo_->IsManipulating());
  EXPECT_EQ(gizmo_->active_part_, nullptr);
}

TEST_F(GizmoManagerTest, GizmoSizeFollowsTheViewDistance) {
  struct Case {
    glm::vec3 position;
    float scale;
  };
  // The cases fit a scale of 0.4 per unit of depth along the view. The origin, 10 units away,
  // gives 4; (0,0,-10), twice as deep, gives 8; and (3,-2,5), half as deep, gives 2.
  const Case cases[] = {{{0, 0, 0}, 4.0f}, {{0, 0, -10}, 8.0f}, {{3, -2, 5}, 2.0f}};
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    ball->GetTransform()->translation_.Set(c.position);
    Place(ball);
    EXPECT_FLOAT_EQ(GizmoScale().x, c.scale);
    // The scale is uniform: all three components equal x.
    EXPECT_EQ(GizmoScale(), glm::vec3(GizmoScale().x));
    // The gizmo sits at the object's position.
    EXPECT_EQ(gizmo_->manipulator_transform_->GetTransform()->translation_.Get(), c.position);
  }
  // The arrow heads then sit 1.2 world units from an object at distance 10.
  ball->GetTransform()->translation_.Set(glm::vec3(0.0f));
  Place(ball);
  // Child 0 of the Y arrow is its head. With the gizmo scaled by 4, a world height of 1.2 puts the
  // head 0.3 above the arrow's origin in the arrow's own frame.
  const glm::vec3 head = glm::vec3(World(*gizmo_->arrows_[1]->GetChildren()[0]) *
                                   glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(head.y, 1.2f, 1e-5f);
}

TEST_F(GizmoManagerTest, OrthographicGizmoOnThePivotPlaneHasTheSizeOfThePerspectiveOne) {
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  Place(ball);
  const float perspective = GizmoScale().x;
  NavCamera().camera_.perspective_.Set(false);
  NavCamera().SetScreenSize(kWidth, kHeight);  // the width follows the eye's distance
  // Placing again after the switch recomputes the scale for the orthographic camera.
  Place(ball);
  EXPECT_GT(GizmoScale().x, 0.0f);
  EXPECT_NEAR(GizmoScale().x, perspective, 1e-3f);
}

TEST_F(GizmoManagerTest, AxisAndPlaneDragsChangeOnlyTheirComponents) {
  LookObliquely();
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.5f, -0.25f, 0.75f));
  const glm::vec3 start = ball->GetTransform()->translation_.Get();
  struct Case {
    const char* what;
    SceneObject* part;
    glm::bvec3 changes;
  };
  const Case cases[] = {
      {"arrow X", gizmo_->arrows_[0], {true, false, false}},
      {"arrow Y", gizmo_->arrows_[1], {false, true, false}},
      {"arrow Z", gizmo_->arrows_[2], {false, false, true}},
      {"plane XY", gizmo_->planes_[2], {true, true, false}},
      {"plane XZ", gizmo_->planes_[1], {true, false, true}},
      {"plane YZ", gizmo_->planes_[0], {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ball->GetTransform()->translation_.Set(start);
    Place(ball);
    // Press on the part's (world) origin, then drag diagonally on screen.
    const glm::vec3 pressed(World(*c.part) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    int x = 0, y = 0;
    Pixel(pressed, x, y);
    // The part's UID chooses the constraint; active_part_ records it until ManipulationDone clears
    // it.
    gizmo_->TranslationBegin(&NavCamera(), ViewPoint(pressed), c.part->GetUID());
    ASSERT_TRUE(gizmo_->IsManipulating());
    EXPECT_EQ(gizmo_->active_part_, c.part);
    gizmo_->ObjectTranslated(x + 15, y + 9);
    gizmo_->ObjectTranslated(x + 30, y + 20);
    gizmo_->ManipulationDone();
    EXPECT_EQ(gizmo_->active_part_, nullptr);
    const glm::vec3 end = ball->GetTransform()->translation_.Get();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      if (c.changes[i]) {
        // A moved component must change by more than 0.01, and every other component must stay
        // exactly as it was, with no rounding drift.
        EXPECT_GT(std::abs(end[i] - start[i]), 0.01f);
      } else {
        EXPECT_EQ(end[i], start[i]);
      }
    }
  }
}

TEST_F(GizmoManagerTest, ClubDragScalesOneComponentAndStretchesTheClub) {
  LookObliquely();
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  ball->GetTransform()->scale_.Set(glm::vec3(2.0f, 3.0f, 4.0f));
  // Local space aligns the gizmo's frame with the ball's own axes, so GizmoFrameAxis(0) is the
  // ball's X direction, normalized below to one world unit.
  Place(ball, Space::Local);
  SceneObject* club = gizmo_->clubs_[0];
  // The press lands on the club's first child, whose UID ScaleBegin receives below.
  const glm::vec3 pressed(World(*club->GetChildren()[0]) * glm::vec4(0, 0, 0, 1));
  const glm::vec3 dragged = pressed + glm::normalize(GizmoFrameAxis(0));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Pixel(pressed, x0, y0);
  Pixel(dragged, x1, y1);
  gizmo_->ScaleBegin(&NavCamera(), ViewPoint(pressed), club->GetChildren()[0]->GetUID());
  ASSERT_TRUE(gizmo_->IsManipulating());
  // A single move, to the pixel one unit further along that axis.
  gizmo_->ObjectScaled(x1, y1);
  const glm::vec3 scale = ball->GetTransform()->scale_.Get();
  EXPECT_GT(scale.x, 2.5f);
  EXPECT_EQ(scale.y, 3.0f);
  EXPECT_EQ(scale.z, 4.0f);
  const glm::vec3 club_scale = club->GetTransform()->scale_.Get();
  EXPECT_EQ(club_scale.x, 1.0f);
  // The club stretches along its own Y by the ratio of the new scale to the starting x of 2; for
  // example, a new x of 3 would give 1.5.
  EXPECT_FLOAT_EQ(club_scale.y, scale.x / 2.0f);
  EXPECT_EQ(gizmo_->clubs_[1]->GetTransform()->scale_.Get(), glm::vec3(1.0f));
  gizmo_->ManipulationDone();
  // The stretch ends with the drag.
  EXPECT_EQ(club->GetTransform()->scale_.Get(), glm::vec3(1.0f));

  // The centre scales all three by one factor.
  const glm::vec3 before = ball->GetTransform()->scale_.Get();
  Place(ball, Space::Local);
  // The press lands on the gizmo's centre, at the ball's origin.
  const glm::vec3 centre = ViewPoint(glm::vec3(0.0f));
  int x = 0, y = 0;
  Pixel(glm::vec3(0.0f), x, y);
  gizmo_->ScaleBegin(&NavCamera(), centre, gizmo_->scale_center_->GetUID());
  gizmo_->ObjectScaled(x + 50, y);
  const glm::vec3 uniform = ball->GetTransform()->scale_.Get();
  // Ratios are taken against the scale the club drag left, not against the original (2, 3, 4).
  EXPECT_NEAR(uniform.x / before.x, uniform.y / before.y, 1e-5f);
  EXPECT_NEAR(uniform.x / before.x, uniform.z / before.z, 1e-5f);
  EXPECT_GT(uniform.x, before.x);
}

TEST_F(GizmoManagerTest, HiddenComponentsDisableTheirPartsAndAreLeftAlone) {
  LookObliquely();
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  SceneObject* other = MakeSphere("Other", glm::vec3(1.0f, 0.0f, 0.0f));
  Transform* t = ball->GetTransform();
  const glm::vec3 pressed_world(0.0f);
  int x = 0, y = 0;
  Pixel(pressed_world, x, y);

  // Translation X hidden: no X arrow, no planes through X, no free translation.
  t->translation_.GetPropertyX()->SetHidden(true);
  Place(ball);
  EXPECT_FALSE(gizmo_->arrows_[0]->IsEnabled());
  EXPECT_TRUE(gizmo_->arrows_[1]->IsEnabled());
  EXPECT_FALSE(gizmo_->planes_[2]->IsEnabled());  // XY
  EXPECT_FALSE(gizmo_->planes_[1]->IsEnabled());  // XZ
  EXPECT_TRUE(gizmo_->planes_[0]->IsEnabled());   // YZ
  EXPECT_FALSE(gizmo_->show_translate_center_);
  // Pressing the ball itself asks for free translation, which is off, so nothing starts and the
  // move after it changes nothing.
  gizmo_->TranslationBegin(&NavCamera(), ViewPoint(pressed_world), ball->GetUID());
  EXPECT_FALSE(gizmo_->IsManipulating());
  gizmo_->ObjectTranslated(x + 40, y + 40);
  EXPECT_EQ(t->translation_.Get(), glm::vec3(0.0f));
  // The Y arrow still drags Y, and X stays.
  gizmo_->TranslationBegin(&NavCamera(), ViewPoint(pressed_world), gizmo_->arrows_[1]->GetUID());
  // In the bottom-left convention, y + 30 moves up the screen; only the Y arrow's axis may take
  // that motion.
  gizmo_->ObjectTranslated(x, y + 30);
  gizmo_->ManipulationDone();
  EXPECT_EQ(t->translation_.Get().x, 0.0f);
  EXPECT_GT(t->translation_.Get().y, 0.1f);

  // Scale Y hidden: no Y club and no uniform scaling.
  t->scale_.GetPropertyY()->SetHidden(true);
  Place(ball);
  EXPECT_FALSE(gizmo_->clubs_[1]->IsEnabled());
  EXPECT_FALSE(gizmo_->show_scale_center_);
  gizmo_->ScaleBegin(&NavCamera(), ViewPoint(pressed_world), gizmo_->scale_center_->GetUID());
  EXPECT_FALSE(gizmo_->IsManipulating());
  gizmo_->ObjectScaled(x + 50, y);
  EXPECT_EQ(t->scale_.Get(), glm::vec3(1.0f));

  // Rotation Z hidden: no Z ring, no free or view-plane rotation.
  t->rotation_.GetPropertyZ()->SetHidden(true);
  Place(ball);
  EXPECT_FALSE(gizmo_->rotator_rings_[2]->IsEnabled());
  EXPECT_FALSE(gizmo_->view_plane_rotator_group_->IsEnabled());
  EXPECT_FALSE(gizmo_->show_view_plane_rotator_);
  gizmo_->RotationBegin(&NavCamera(), ViewPoint(pressed_world), ball->GetUID());
  EXPECT_FALSE(gizmo_->IsManipulating());
  gizmo_->ObjectRotated(x + 30, y + 30);
  EXPECT_EQ(t->rotation_.Get(), glm::vec3(0.0f));

  // Another object shows every part again.
  Place(other);
  // Parts follow the placed object's hidden flags, so placing an object with none turns them all
  // back on.
  EXPECT_TRUE(gizmo_->show_translate_center_);
  EXPECT_TRUE(gizmo_->show_scale_center_);
  EXPECT_TRUE(gizmo_->show_view_plane_rotator_);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(gizmo_->arrows_[i]->IsEnabled());
    EXPECT_TRUE(gizmo_->planes_[i]->IsEnabled());
    EXPECT_TRUE(gizmo_->rotator_rings_[i]->IsEnabled());
    EXPECT_TRUE(gizmo_->clubs_[i]->IsEnabled());
  }
}

TEST_F(GizmoManagerTest, RingDragTurnsAScaledObjectAboutTheWorldAxis) {
  LookObliquely();
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  Transform* t = ball->GetTransform();
  t->rotation_.Set(glm::vec3(0.0f, 0.0f, 30.0f));
  t->scale_.Set(glm::vec3(1.0f, 3.0f, 0.5f));
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    Place(ball, Space::World);
    // The 3x3 part of the world matrix; its columns are the ball's scaled axes in world space.
    const glm::mat3 before(World(*ball));
    glm::vec3 world_axis(0.0f);
    world_axis[axis] = 1.0f;
    // For axis 0 this is (0,1,1).
    const glm::vec3 pressed = glm::vec3(1.0f) - world_axis;  // off the axis, on the ring side
    int x = 0, y = 0;
    Pixel(pressed, x, y);
    gizmo_->RotationBegin(&NavCamera(), ViewPoint(pressed), gizmo_->rotator_rings_[axis]->GetUID());
    ASSERT_TRUE(gizmo_->IsManipulating());
    gizmo_->ObjectRotated(x + 25, y - 20);
    gizmo_->ManipulationDone();
    const glm::mat3 after(World(*ball));
    // A turn about a world axis keeps every column's component along that axis.
    bool changed = false;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(glm::dot(world_axis, after[c]), glm::dot(world_axis, before[c]), 1e-4f);
      // changed guards against a drag that did nothing, which would pass the checks above
      // trivially.
      changed = changed || glm::length(after[c] - before[c]) > 1e-2f;
      // Lengths (the scale) are kept too.
      EXPECT_NEAR(glm::length(after[c]), glm::length(before[c]), 1e-4f);
    }
    EXPECT_TRUE(changed);
  }
}

TEST_F(GizmoManagerTest, ZeroScaleNeverWritesNonFiniteValues) {
  LookObliquely();
  struct Case {
    const char* what;
    bool on_parent;
  };
  // A zero X scale on the ball or on its parent makes the ball's world matrix singular.
  const Case cases[] = {{"object scale 0", false}, {"parent scale 0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* parent = scene_->CreateSceneObject("Parent");
    SceneObject* ball = MakeSphere("Ball", glm::vec3(0.5f, 0.0f, 0.0f));
    // The ball is parented so that the parent's scale enters its world matrix.
    ball->SetParent(*parent);
    (c.on_parent ? parent : ball)->GetTransform()->scale_.Set(glm::vec3(0.0f, 1.0f, 1.0f));
    ball->GetTransform()->rotation_.Set(glm::vec3(10.0f, 20.0f, 30.0f));

    const glm::vec3 pressed(0.5f, 0.0f, 0.0f);
    int x = 0, y = 0;
    Pixel(pressed, x, y);
    // Each space runs every kind of drag: free and X-arrow translation; the X ring, Y ring and
    // free rotation; and the X club, Y club and centre scaling.
    for (Space space : {Space::World, Space::Local}) {
      Place(ball, space);
      gizmo_->TranslationBegin(&NavCamera(), ViewPoint(pressed), ball->GetUID());
      gizmo_->ObjectTranslated(x + 20, y + 10);
      gizmo_->ManipulationDone();
      gizmo_->TranslationBegin(&NavCamera(), ViewPoint(pressed), gizmo_->arrows_[0]->GetUID());
      gizmo_->ObjectTranslated(x + 20, y + 10);
      gizmo_->ManipulationDone();
      // The ball's own UID asks for free rotation.
      for (SceneObject* ring : {gizmo_->rotator_rings_[0], gizmo_->rotator_rings_[1], ball}) {
        gizmo_->RotationBegin(&NavCamera(), ViewPoint(pressed), ring->GetUID());
        gizmo_->ObjectRotated(x + 20, y + 10);
        gizmo_->ObjectRotated(x - 5, y + 30);
        gizmo_->ManipulationDone();
      }
      for (SceneObject* part : {gizmo_->clubs_[0], gizmo_->clubs_[1], gizmo_->scale_center_}) {
        gizmo_->ScaleBegin(&NavCamera(), ViewPoint(pressed), part->GetUID());
        gizmo_->ObjectScaled(x + 20, y + 10);
        gizmo_->ManipulationDone();
      }
    }
    // The objects checked are the pair and the gizmo nodes that the drags write to, plus every
    // club.
    std::vector<SceneObject*> objects = {parent, ball, gizmo_->manipulator_transform_,
                                         gizmo_->view_plane_rotator_group_};
    for (SceneObject* club : gizmo_->clubs_) objects.push_back(club);
    for (SceneObject* object : objects) {
      SCOPED_TRACE(object->GetName());
      const Transform* t = object->GetTransform();
      EXPECT_TRUE(IsFinite(t->translation_.Get()));
      EXPECT_TRUE(IsFinite(t->rotation_.Get()));
      EXPECT_TRUE(IsFinite(t->scale_.Get()));
    }
    // Removes the parent, so the next case starts with a new pair.
    scene_->DeleteSceneObject(parent->GetUID());
  }
}

TEST_F(GizmoManagerTest, SelectionMovesTheGizmoOnlyToOrdinaryObjects) {
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  SceneObject* other = MakeSphere("Other", glm::vec3(1.0f, 0.0f, 0.0f));
  gizmo_->OnObjectSelected(ball->GetUID());
  EXPECT_EQ(gizmo_->GetManipulatedObject(), ball);
  // Selecting a gizmo part, the manipulator, a UID no object has, or the scene root leaves the
  // manipulated object as it was.
  for (uint64_t uid : {gizmo_->arrows_[0]->GetUID(), gizmo_->manipulator_->GetUID(),
                       uint64_t{987654321}, scene_->GetSceneRoot()->GetUID()}) {
    SCOPED_TRACE(uid);
    gizmo_->OnObjectSelected(uid);
    EXPECT_EQ(gizmo_->GetManipulatedObject(), ball);
  }
  gizmo_->OnObjectSelected(other->GetUID());
  EXPECT_EQ(gizmo_->GetManipulatedObject(), other);

  // Deleting the manipulated object leaves the gizmo tree under the root.
  const uint64_t manipulator = gizmo_->manipulator_->GetUID();
  scene_->DeleteSceneObject(other->GetUID());
  // The manipulated object falls back to the scene root.
  EXPECT_EQ(scene_->FindSceneObject(manipulator), gizmo_->manipulator_);
  EXPECT_EQ(gizmo_->GetManipulatedObject(), scene_->GetSceneRoot());
  // With nothing to manipulate a press starts nothing.
  gizmo_->TranslationBegin(&NavCamera(), glm::vec3(0, 0, -10), scene_->GetSceneRoot()->GetUID());
  EXPECT_FALSE(gizmo_->IsManipulating());
  Paint();  // the view copes with its selection gone
}

TEST_F(GizmoManagerTest, ArrowDragInTheViewMovesTheObjectAlongThatAxisOnly) {
  LookObliquely();
  SceneObject* ball = MakeSphere("Ball", glm::vec3(0.0f));
  view_->SetMouseMode(MouseMode::Translate);
  Select(ball);
  // The paint renders the scene and the picking image that PickPixel reads.
  Paint();
  EXPECT_FLOAT_EQ(GizmoScale().x, 4.0f);
  EXPECT_FALSE(gizmo_->manipulator_->IsEnabled());  // only on during the view's own passes

  // Find a pixel of the Y arrow in the picking image.
  QPoint on_arrow(-1, -1);
  const uint64_t head = gizmo_->arrows_[1]->GetChildren()[0]->GetUID();
  const uint64_t shaft = gizmo_->arrows_[1]->GetChildren()[1]->GetUID();
  // Scans row by row; the inner break ends the row, and the outer condition stops at the first
  // hit.
  for (int y = 0; y < kHeight && on_arrow.x() < 0; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::vec4 pick = view_->PickPixel(QPoint(x, y));
      // Alpha holds the encoded UID; a zero is skipped as no object.
      if (pick.a == 0.0f) continue;
      const uint64_t uid = SceneWindow::DecodePickId(pick.a);
      // The head and the shaft, the arrow's first two children, both count as the Y arrow.
      if (uid == head || uid == shaft) {
        on_arrow = QPoint(x, y);
        break;
      }
    }
  }
  ASSERT_GE(on_arrow.x(), 0) << "the Y arrow was not drawn into the picking image";

  QSignalSpy began(view_, &SceneWindow::ObjectTranslationBegin);
  Press(on_arrow);
  ASSERT_EQ(began.count(), 1);
  // The press activates the arrow group, not the child that was hit.
  EXPECT_EQ(gizmo_->active_part_, gizmo_->arrows_[1]);
  EXPECT_EQ(gizmo_->GetManipulatedObject(), ball);  // a gizmo part does not take the selection
  // The drag has 4 pixels of sideways drift, which must still leave X and Z at exactly 0.
  Move(on_arrow + QPoint(0, -12));
  Move(on_arrow + QPoint(4, -25));
  Release(on_arrow + QPoint(4, -25));
  EXPECT_FALSE(gizmo_->IsManipulating());
  const glm::vec3 moved = ball->GetTransform()->translation_.Get();
  EXPECT_EQ(moved.x, 0.0f);
  EXPECT_GT(moved.y, 0.1f);
  EXPECT_EQ(moved.z, 0.0f);
}

}  // namespace
