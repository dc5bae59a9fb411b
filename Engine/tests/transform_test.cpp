/*
 * Tests the Transform component, whose matrix is translation × Rx × Ry × Rz × scale, built from
 * three vector properties with angles in degrees. The helpers rebuild the expected matrices with
 * glm alone, and NoticeLog records which properties notified and in what order. Other tests cover
 * SetFromMatrix decomposition and Rotate, which turns about the object's own axis. They also cover
 * Translate in world or local space, and ForceMatrix, which pins the matrix against later edits.
 * CopyFrom and DuplicateComponent are checked for which values they carry over and whether they
 * notify.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "glm_near.h"
#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "scene/components/transform.h"

namespace {

glm::mat4 Rotation(float degrees, const glm::vec3& axis) {
  return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), axis);
}

// Rx x Ry x Rz built from single-axis rotations, independently of the Euler-angle helpers.
glm::mat4 EulerXYZ(const glm::vec3& degrees) {
  return Rotation(degrees.x, {1, 0, 0}) * Rotation(degrees.y, {0, 1, 0}) *
         Rotation(degrees.z, {0, 0, 1});
}

glm::mat4 Compose(const glm::vec3& t, const glm::vec3& r, const glm::vec3& s) {
  // The order means a point is scaled, then turned, then moved. For example, (1,1,1) with scale
  // (2,3,4) and move (1,2,3) becomes (3,5,7).
  return glm::translate(glm::mat4(1.0f), t) * EulerXYZ(r) * glm::scale(glm::mat4(1.0f), s);
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& point) {
  return glm::vec3(m * glm::vec4(point, 1.0f));
}

// Records which of the three properties notified, in order.
struct NoticeLog {
  std::vector<std::string> order;
  void OnTranslation(glm::vec3) { order.push_back("Translation"); }
  void OnRotation(glm::vec3) { order.push_back("Rotation"); }
  void OnScale(glm::vec3) { order.push_back("Scale"); }
  // Registers this object on all three properties, so the log must still exist whenever they
  // notify.
  void Attach(Transform& transform) {
    transform.translation_.value_changed_.Add(this, &NoticeLog::OnTranslation);
    transform.rotation_.value_changed_.Add(this, &NoticeLog::OnRotation);
    transform.scale_.value_changed_.Add(this, &NoticeLog::OnScale);
  }
};

TEST(TransformTest, NewTransformIsTheIdentityWithThreeVectorProperties) {
  Transform transform;
  EXPECT_EQ(transform.GetMatrix(), glm::mat4(1.0f));
  const std::vector<Property*> properties = transform.GetProperties();
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0], &transform.translation_);
  EXPECT_EQ(properties[1], &transform.rotation_);
  EXPECT_EQ(properties[2], &transform.scale_);
  EXPECT_EQ(properties[0]->GetName(), "Translation");
  EXPECT_EQ(properties[1]->GetName(), "Rotation");
  EXPECT_EQ(properties[2]->GetName(), "Scale");
  EXPECT_EQ(transform.translation_.Get(), glm::vec3(0, 0, 0));
  EXPECT_EQ(transform.rotation_.Get(), glm::vec3(0, 0, 0));
  EXPECT_EQ(transform.scale_.Get(), glm::vec3(1, 1, 1));
  EXPECT_EQ(transform.GetType(), ComponentType::Transform);
  EXPECT_EQ(transform.GetCategory(), ComponentType::Transform);
}

struct PointCase {
  const char* what;
  glm::vec3 translation, rotation, scale;
  glm::vec3 point, expected;
};

// Each case tells the right order of the factors from a wrong one.
const PointCase kPointCases[] = {
    {"Rx maps +y to +z", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
    {"Rz maps +x to +y", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
    {"Ry maps +z to +x", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
    {"Z turns before X", {0, 0, 0}, {90, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
    {"Z turns before Y", {0, 0, 0}, {0, 90, 90}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
    {"scale before turn", {0, 0, 0}, {0, 0, 90}, {2, 1, 1}, {1, 0, 0}, {0, 2, 0}},
    {"turn before move", {5, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {5, 1, 0}},
    {"scale is not moved", {1, 2, 3}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {3, 5, 7}},
};

TEST(TransformTest, MatrixIsTranslationTimesRotationsTimesScale) {
  for (const PointCase& c : kPointCases) {
    SCOPED_TRACE(c.what);
    Transform transform;
    transform.translation_.Set(c.translation);
    transform.rotation_.Set(c.rotation);
    transform.scale_.Set(c.scale);
    EXPECT_TRUE(VectorsNear(Apply(transform.GetMatrix(), c.point), c.expected, 1e-5f));
    EXPECT_TRUE(MatricesNear(transform.GetMatrix(), Compose(c.translation, c.rotation, c.scale),
                             1e-5f));
  }
}

TEST(TransformTest, EditingOneComponentOfAVectorRecomputesTheMatrix) {
  Transform transform;
  // Setting only the Y child of the vector property must still rebuild the matrix.
  transform.rotation_.GetPropertyY()->Set(30.0);
  EXPECT_TRUE(MatricesNear(transform.GetMatrix(), EulerXYZ({0, 30, 0}), 1e-6f));
  transform.translation_.GetPropertyZ()->Set(-2.0);
  transform.scale_.GetPropertyX()->Set(3.0);
  EXPECT_TRUE(MatricesNear(transform.GetMatrix(), Compose({0, 0, -2}, {0, 30, 0}, {3, 1, 1}),
                           1e-6f));
}

struct Placement {
  glm::vec3 translation, rotation, scale;
};

const Placement kPlacements[] = {
    {{0, 0, 0}, {30, 50, 20}, {1, 1, 1}},
    {{1, -2, 3}, {-120, 10, 170}, {2, 0.5f, 3}},
    {{0, 0, 0}, {0, 89, 0}, {1, 1, 1}},
    {{4, 5, 6}, {45, -80, -45}, {0.1f, 0.2f, 0.3f}},
    {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},  // mirrored: decomposes into a turn and negative scale
};

TEST(TransformTest, SetFromMatrixRoundTripsItsOwnMatrix) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(::testing::Message() << p.rotation.x << ", " << p.rotation.y << ", "
                                      << p.rotation.z);
    const glm::mat4 m = Compose(p.translation, p.rotation, p.scale);
    Transform transform;
    transform.SetFromMatrix(m);
    EXPECT_TRUE(MatricesNear(transform.GetMatrix(), m, 1e-4f));
    EXPECT_TRUE(VectorsNear(transform.translation_.Get(), p.translation, 1e-5f));
    // The decomposition keeps the Y angle within ±90 degrees.
    const float y = transform.rotation_.Get().y;
    EXPECT_GE(y, -90.0f);
    EXPECT_LE(y, 90.0f);
  }
}

TEST(TransformTest, SetFromMatrixGivesBackTheEulerAngles) {
  Transform source;
  source.translation_.Set(glm::vec3(1, 2, 3));
  source.rotation_.Set(glm::vec3(30, 50, 20));
  source.scale_.Set(glm::vec3(2, 3, 4));
  Transform target;
  target.SetFromMatrix(source.GetMatrix());
  // A Y of 50 lies inside ±90, so the original angles come back within 1e-3 degrees.
  EXPECT_TRUE(VectorsNear(target.rotation_.Get(), glm::vec3(30, 50, 20), 1e-3f));
  EXPECT_TRUE(VectorsNear(target.translation_.Get(), glm::vec3(1, 2, 3), 1e-5f));
  EXPECT_TRUE(VectorsNear(target.scale_.Get(), glm::vec3(2, 3, 4), 1e-5f));
}

TEST(TransformTest, SetFromMatrixSetsTranslationThenScaleThenRotation) {
  Transform transform;
  NoticeLog log;
  log.Attach(transform);
  transform.SetFromMatrix(Compose({1, 0, 0}, {10, 20, 30}, {1, 2, 1}));
  // SetFromMatrix notifies in the order translation, scale, rotation.
  EXPECT_EQ(log.order, (std::vector<std::string>{"Translation", "Scale", "Rotation"}));
}

struct RotateCase {
  glm::vec3 start;
  glm::vec3 axis;
  double degrees;
};

const RotateCase kRotateCases[] = {
    {{0, 0, 90}, {1, 0, 0}, 90},
    {{30, 40, 50}, {1, 2, 3}, 25},
    {{0, 90, 0}, {0, 0, 1}, 30},
    {{-170, 20, 160}, {0, 1, 0}, -75},
    {{10, 0, 0}, {0, 3, 0}, 400},  // an axis of any length, more than a full turn
};

TEST(TransformTest, RotateTurnsAboutTheObjectsOwnAxis) {
  for (const RotateCase& c : kRotateCases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.start.x << ", " << c.start.y << ", "
                                      << c.start.z << " by " << c.degrees);
    Transform transform;
    transform.rotation_.Set(c.start);
    transform.Rotate(c.axis, c.degrees);

    // The expected turn is built about the normalized axis at the same angle.
    const glm::mat4 turn = Rotation(static_cast<float>(c.degrees), glm::normalize(c.axis));
    // In the object's frame the turn is applied first, on the right of the current rotation.
    const glm::mat4 local = EulerXYZ(c.start) * turn;
    const glm::mat4 world = turn * EulerXYZ(c.start);
    // The case must tell a turn in the object's frame from one in the parent's.
    ASSERT_FALSE(MatricesNear(local, world, 1e-3f));
    EXPECT_TRUE(MatricesNear(transform.GetMatrix(), local, 1e-4f));

    const glm::vec3 angles = transform.rotation_.Get();
    EXPECT_GE(angles.y, -90.0f);
    EXPECT_LE(angles.y, 90.0f);
    // After Rotate the angles come back normalized: Y within ±90, and X and Z within ±180.
    EXPECT_LE(std::abs(angles.x), 180.0f);
    EXPECT_LE(std::abs(angles.z), 180.0f);
  }
}

TEST(TransformTest, RotateIsNotAddingToOneAngle) {
  // Turning an object lying on its side (Z 90) about its own X axis is not "X += 90".
  Transform transform;
  transform.rotation_.Set(glm::vec3(0, 0, 90));
  transform.Rotate({1, 0, 0}, 90);
  EXPECT_FALSE(MatricesNear(transform.GetMatrix(), EulerXYZ({90, 0, 90}), 1e-3f));
  // (0,1,0) is first turned by Rx(90) to (0,0,1), which Rz(90) then leaves unchanged.
  EXPECT_TRUE(VectorsNear(Apply(transform.GetMatrix(), {0, 1, 0}), {0, 0, 1}, 1e-5f));
}

TEST(TransformTest, RotateByNothingChangesNothingAndNotifiesNobody) {
  const struct {
    glm::vec3 axis;
    double degrees;
  } cases[] = {{{0, 0, 0}, 45}, {{1e-4f, 0, 0}, 45}, {{0, 1, 0}, 0}, {{0, 1, 0}, 1e-17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    Transform transform;
    transform.rotation_.Set(glm::vec3(10, 20, 30));
    const glm::mat4 before = transform.GetMatrix();
    NoticeLog log;
    log.Attach(transform);
    transform.Rotate(c.axis, c.degrees);
    EXPECT_TRUE(log.order.empty());
    EXPECT_EQ(transform.rotation_.Get(), glm::vec3(10, 20, 30));
    // Exact equality: the rotation is not even recomputed.
    EXPECT_EQ(transform.GetMatrix(), before);
  }
}

TEST(TransformTest, TranslateInWorldSpaceAddsTheOffsetExactly) {
  Transform transform;
  transform.rotation_.Set(glm::vec3(0, 0, 90));
  transform.translation_.Set(glm::vec3(0.25f, 1, 2));
  transform.Translate({0.5f, -1, 4}, Space::World);
  // World space adds the offset as is, ignoring the 90-degree turn. In float, 0.25 + 0.5 is
  // exactly 0.75.
  EXPECT_EQ(transform.translation_.Get(), glm::vec3(0.75f, 0, 6));
  // Any value other than local behaves as world.
  transform.Translate({1, 0, 0}, static_cast<Space>(7));
  EXPECT_EQ(transform.translation_.Get(), glm::vec3(1.75f, 0, 6));
}

TEST(TransformTest, TranslateInLocalSpaceOnANewTransformAddsTheOffset) {
  Transform transform;
  transform.Translate({1, 2, 3}, Space::Local);
  EXPECT_EQ(transform.translation_.Get(), glm::vec3(1, 2, 3));
}

TEST(TransformTest, TranslateInLocalSpaceFollowsTheDrawnRotation) {
  // With several angles the Rz x Ry x Rx order would move elsewhere.
  Transform transform;
  transform.rotation_.Set(glm::vec3(30, 50, 20));
  transform.translation_.Set(glm::vec3(1, 1, 1));
  const glm::mat4 before = transform.GetMatrix();
  transform.Translate({0, 0, 2}, Space::Local);
  // The offset is turned by the matrix drawn before the move; w = 0 leaves out that matrix's
  // translation.
  const glm::vec3 expected = glm::vec3(1, 1, 1) + glm::vec3(before * glm::vec4(0, 0, 2, 0));
  EXPECT_TRUE(VectorsNear(transform.translation_.Get(), expected, 1e-5f));
}

TEST(TransformTest, ForcedMatrixWinsOverLaterEdits) {
  Transform transform;
  transform.translation_.Set(glm::vec3(1, 2, 3));
  NoticeLog log;
  log.Attach(transform);
  const glm::mat4 forced = Compose({9, 9, 9}, {0, 45, 0}, {2, 2, 2});
  // ForceMatrix notifies nobody and leaves all three properties as they were.
  transform.ForceMatrix(forced);
  EXPECT_TRUE(log.order.empty());
  EXPECT_EQ(transform.translation_.Get(), glm::vec3(1, 2, 3));
  EXPECT_EQ(transform.GetMatrix(), forced);

  transform.translation_.Set(glm::vec3(-1, 0, 0));
  EXPECT_EQ(transform.translation_.Get(), glm::vec3(-1, 0, 0));
  // While a matrix is forced, property edits still store their values but no longer change the
  // matrix.
  EXPECT_EQ(transform.GetMatrix(), forced);
  transform.SetFromMatrix(glm::mat4(1.0f));
  // SetFromMatrix does not replace a forced matrix either. Only another ForceMatrix does.
  EXPECT_EQ(transform.GetMatrix(), forced);

  const glm::mat4 again = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0));
  transform.ForceMatrix(again);
  EXPECT_EQ(transform.GetMatrix(), again);
}

TEST(TransformTest, CopyFromCopiesValuesSilentlyAndComputesTheMatrix) {
  Transform source;
  source.translation_.Set(glm::vec3(1, 2, 3));
  source.rotation_.Set(glm::vec3(10, 20, 30));
  source.scale_.Set(glm::vec3(2, 2, 2));
  source.ForceMatrix(glm::mat4(0.5f));

  Transform target;
  NoticeLog log;
  log.Attach(target);
  target.CopyFrom(source);
  EXPECT_TRUE(log.order.empty());
  // The source's forced matrix, 0.5 × identity, is not copied; the target computes its matrix from
  // the copied values.
  EXPECT_TRUE(MatricesNear(target.GetMatrix(), Compose({1, 2, 3}, {10, 20, 30}, {2, 2, 2}), 1e-5f));
}

TEST(TransformTest, CopyFromKeepsTheTargetsForcedMatrix) {
  Transform source;
  source.translation_.Set(glm::vec3(1, 2, 3));
  Transform target;
  target.ForceMatrix(glm::mat4(2.0f));
  target.CopyFrom(source);
  EXPECT_EQ(target.translation_.Get(), glm::vec3(1, 2, 3));
  // CopyFrom takes the values, but the target's own forced matrix still wins.
  EXPECT_EQ(target.GetMatrix(), glm::mat4(2.0f));
}

TEST(TransformTest, DuplicateIsComputedFromTheValuesAndNeverForced) {
  Transform source;
  source.translation_.Set(glm::vec3(1, 2, 3));
  source.rotation_.Set(glm::vec3(0, 90, 0));
  source.ForceMatrix(glm::mat4(3.0f));
  std::unique_ptr<Component> component(source.DuplicateComponent());
  auto* copy = dynamic_cast<Transform*>(component.get());
  ASSERT_NE(copy, nullptr);
  // The source is forced to 3 × identity, yet the duplicate's matrix is computed from the
  // translation and rotation.
  EXPECT_TRUE(MatricesNear(copy->GetMatrix(), Compose({1, 2, 3}, {0, 90, 0}, {1, 1, 1}), 1e-6f));

  // Separate properties, and the copy's listeners are its own.
  copy->translation_.Set(glm::vec3(0, 0, 0));
  EXPECT_EQ(source.translation_.Get(), glm::vec3(1, 2, 3));
  EXPECT_TRUE(MatricesNear(copy->GetMatrix(), EulerXYZ({0, 90, 0}), 1e-6f));
  // The copy's edit left the source's values and its forced matrix untouched.
  EXPECT_EQ(source.GetMatrix(), glm::mat4(3.0f));
}

}  // namespace
