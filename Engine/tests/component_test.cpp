/*
 * Tests the ComponentType tables in Component, both ways: display name and category for every
 * value, out-of-range values, and exact matching of file names. A parameterized suite then runs
 * the same type and duplication checks over four component classes. Finally it covers
 * CopyPropertiesFrom: values and lock flags are copied without firing value_changed, a shorter
 * list copies only its prefix, and a list of different names or of greater length ends the
 * process.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "properties/property.h"
#include "properties/vec3_property.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/directional_light.h"
#include "scene/components/point_light.h"
#include "scene/components/transform.h"
#include "value_recorder.h"

namespace {

struct TypeRow {
  int value;
  // display_name is nullptr for values that have no entry in the tables; such rows have neither
  // name and category 0.
  const char* display_name;  // nullptr: no row in the tables
  const char* file_name;
  int category;
};

// Every value of ComponentType with its names and category.
const TypeRow kTypeRows[] = {
    {0, nullptr, nullptr, 0},
    {1, "Transform (Local)", "Transform", 1},
    {2, "Geometry", "Geometry", 2},
    {3, "Mesh Renderer", "MeshRenderer", 3},
    {4, "Camera", "Camera", 4},
    {5, nullptr, nullptr, 0},
    {6, "Point Light", "PointLight", 5},
    {7, "Directional Light", "DirectionalLight", 5},
    {8, "Surface of Revolution", "SurfaceOfRevolution", 2},
    {9, "Plane", "Plane", 2},
    {10, "Sphere", "Sphere", 2},
    {11, "Cylinder", "Cylinder", 2},
    {12, "Ring", "Ring", 2},
    {13, "Cone", "Cone", 2},
    {14, "Particle System", "ParticleSystem", 14},
    {15, nullptr, nullptr, 0},
    {16, "Sphere Collider", "SphereCollider", 15},
    {17, "Plane Collider", "PlaneCollider", 15},
};

// Several kinds map to another kind's value as their category. For example, Sphere (10) has
// category 2, and both colliders have category 15.
TEST(ComponentTypeTest, TablesGiveEveryKindItsNamesAndCategory) {
  for (const TypeRow& row : kTypeRows) {
    SCOPED_TRACE(row.value);
    const auto type = static_cast<ComponentType>(row.value);
    EXPECT_EQ(Component::TypeToCategory(type), static_cast<ComponentType>(row.category));
    if (row.display_name == nullptr) {
      EXPECT_EQ(Component::TypeToString(type), "Unknown Component");
      continue;
    }
    EXPECT_EQ(Component::TypeToString(type), row.display_name);
    // Only named rows are parsed back, to check that each file name gives back its own type.
    EXPECT_EQ(Component::StringToType(row.file_name), type);
  }
}

TEST(ComponentTypeTest, ValuesOutsideTheTableAreUnknown) {
  // The values are below the table, one past its last row at 17, and well beyond it.
  for (int value : {-1, 18, 100}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Component::TypeToString(static_cast<ComponentType>(value)), "Unknown Component");
    EXPECT_EQ(Component::TypeToCategory(static_cast<ComponentType>(value)), ComponentType::None);
  }
}

TEST(ComponentTypeTest, FileNamesMatchExactly) {
  // Other letter cases, display names, padding and the unknown marker are not file names.
  for (const char* text : {"transform", "TRANSFORM", "Transform (Local)", "Point Light",
                           "Mesh Renderer", " Camera", "Camera ", "", "Unknown Component"}) {
    SCOPED_TRACE(text);
    // Every text here must give None, because matching is exact and only file names count.
    EXPECT_EQ(Component::StringToType(text), ComponentType::None);
  }
}

struct ComponentCase {
  const char* name;
  // make returns a new component, which each test takes into a unique_ptr.
  std::function<Component*()> make;
  ComponentType type;
};

class ComponentKindTest : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentKindTest, TypeAndCategoryAgreeWithTheTable) {
  std::unique_ptr<Component> component(GetParam().make());
  EXPECT_EQ(component->GetType(), GetParam().type);
  // Checks that the instance's category agrees with the static table, not against a fixed value.
  EXPECT_EQ(component->GetCategory(), Component::TypeToCategory(GetParam().type));
}

TEST_P(ComponentKindTest, DuplicateIsASeparateComponentOfTheSameKind) {
  std::unique_ptr<Component> component(GetParam().make());
  std::unique_ptr<Component> copy(component->DuplicateComponent());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), component.get());
  EXPECT_EQ(copy->GetType(), component->GetType());
  const std::vector<Property*> original = component->GetProperties();
  const std::vector<Property*> copied = copy->GetProperties();
  ASSERT_EQ(copied.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    // Each property of the copy is a different object with the same name at the same index.
    EXPECT_NE(copied[i], original[i]) << "properties must not be shared";
    EXPECT_EQ(copied[i]->GetName(), original[i]->GetName());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ComponentKindTest,
    ::testing::Values(
        ComponentCase{"Transform", [] { return new Transform(); }, ComponentType::Transform},
        ComponentCase{"PointLight", [] { return new PointLight(); }, ComponentType::PointLight},
        ComponentCase{"DirectionalLight", [] { return new DirectionalLight(); },
                      ComponentType::DirectionalLight},
        ComponentCase{"Camera", [] { return new Camera(); }, ComponentType::Camera}),
    [](const ::testing::TestParamInfo<ComponentCase>& info) { return info.param.name; });

TEST(ComponentTest, CopyPropertiesFromCopiesValuesAndFlagsSilently) {
  Transform source;
  source.translation_.Set(glm::vec3(1, 2, 3));
  source.scale_.SetLocked(true);
  Transform target;
  ValueRecorder<glm::vec3> recorder;
  // The recorder logs every value_changed on the target's translation, so an empty log means the
  // copy fired no signal.
  target.translation_.value_changed_.Add(&recorder, &ValueRecorder<glm::vec3>::On);

  target.CopyPropertiesFrom(source.GetProperties());

  EXPECT_EQ(target.translation_.Get(), glm::vec3(1, 2, 3));
  EXPECT_TRUE(target.scale_.IsLocked());
  EXPECT_TRUE(recorder.values.empty());
}

TEST(ComponentTest, CopyPropertiesFromAShorterListCopiesThePrefix) {
  Transform source;
  source.translation_.Set(glm::vec3(4, 5, 6));
  source.rotation_.Set(glm::vec3(10, 0, 0));
  Transform target;
  // A one-element list holding translation copies only translation, and rotation keeps its default
  // of zero.
  target.CopyPropertiesFrom({source.GetProperties()[0]});
  EXPECT_EQ(target.translation_.Get(), glm::vec3(4, 5, 6));
  EXPECT_EQ(target.rotation_.Get(), glm::vec3(0, 0, 0));
}

TEST(ComponentDeathTest, CopyPropertiesFromAnotherClassAsserts) {
  // Same length, other names.
  DirectionalLight light;
  Transform transform;
  // Transform and DirectionalLight expose the same number of properties, so only the name check
  // can fail, and the assertion text must contain "GetName".
  EXPECT_DEATH(transform.CopyPropertiesFrom(light.GetProperties()), "GetName");
}

TEST(ComponentDeathTest, CopyPropertiesFromALongerListAsserts) {
  PointLight light;
  DirectionalLight other;
  // The longer list from PointLight must fail the size assertion before any name is compared.
  EXPECT_DEATH(other.CopyPropertiesFrom(light.GetProperties()), "size");
}

}  // namespace
