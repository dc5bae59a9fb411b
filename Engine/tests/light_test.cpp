/*
 * Checks that point and directional lights list their editable properties in a fixed order with
 * set defaults, report their own component type under one shared category, and duplicate into
 * independent copies. ExpectWhiteColoursFirst checks the three colour properties that both kinds
 * of light share. The point-light test then checks the three range properties after them against
 * kAttenuations. The duplication tests edit the original, duplicate it, read the values back from
 * the copy, then edit the copy and confirm the original is unchanged.
 */
#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

#include "properties/color_property.h"
#include "properties/range_property.h"
#include "scene/components/directional_light.h"
#include "scene/components/light.h"
#include "scene/components/point_light.h"

namespace {

// Index i must match properties[i] as GetProperties returns them; each entry serves as both the
// expected name and the trace label.
const char* const kColourNames[] = {"Diffuse", "Specular", "Ambient"};

// One expected range property: its name, bounds, default value and step.
struct RangeRow {
  const char* name;
  double min, max, value, step;
};

// Rows are in the order the attenuations follow the colours in a point light's list, so row i is
// checked against properties[3 + i].
const RangeRow kAttenuations[] = {
    {"Quad Atten", 0, 1, 0.1, 0.01},
    {"Linear Atten", 0, 1, 0.07, 0.01},
    {"Const Atten", 0, 1, 0.2, 0.01},
};

// A failed ASSERT here ends only this helper, not the calling test, so each caller asserts the
// exact size before calling.
void ExpectWhiteColoursFirst(const std::vector<Property*>& properties) {
  ASSERT_GE(properties.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kColourNames[i]);
    auto* colour = dynamic_cast<ColorProperty*>(properties[i]);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetName(), kColourNames[i]);
    EXPECT_FALSE(colour->UsesAlpha());
    EXPECT_EQ(colour->Get(), glm::vec4(1, 1, 1, 1));
  }
}

TEST(LightTest, PointLightHasColoursThenAttenuations) {
  PointLight light;
  const std::vector<Property*> properties = light.GetProperties();
  ASSERT_EQ(properties.size(), 6u);
  ExpectWhiteColoursFirst(properties);
  for (int i = 0; i < 3; ++i) {
    const RangeRow& row = kAttenuations[i];
    SCOPED_TRACE(row.name);
    auto* range = dynamic_cast<RangeProperty*>(properties[3 + i]);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetName(), row.name);
    EXPECT_DOUBLE_EQ(range->Get(), row.value);
    EXPECT_DOUBLE_EQ(range->GetMin(), row.min);
    EXPECT_DOUBLE_EQ(range->GetMax(), row.max);
    EXPECT_DOUBLE_EQ(range->GetStep(), row.step);
  }
  // Comparing pointers shows that the list holds the light's own members and not copies of them.
  EXPECT_EQ(properties[3], &light.quad_atten_);
  EXPECT_EQ(properties[4], &light.linear_atten_);
  EXPECT_EQ(properties[5], &light.const_atten_);
}

TEST(LightTest, DirectionalLightHasOnlyTheColours) {
  DirectionalLight light;
  const std::vector<Property*> properties = light.GetProperties();
  ASSERT_EQ(properties.size(), 3u);
  ExpectWhiteColoursFirst(properties);
  EXPECT_EQ(properties[0], &light.diffuse_);
}

TEST(LightTest, BothKindsShareTheLightCategory) {
  PointLight point;
  DirectionalLight directional;
  EXPECT_EQ(point.GetType(), ComponentType::PointLight);
  EXPECT_EQ(static_cast<int>(point.GetType()), 6);
  EXPECT_EQ(directional.GetType(), ComponentType::DirectionalLight);
  EXPECT_EQ(point.GetCategory(), ComponentType::Light);
  EXPECT_EQ(directional.GetCategory(), ComponentType::Light);
  EXPECT_EQ(static_cast<int>(directional.GetCategory()), 5);
}

TEST(LightTest, DuplicatedPointLightKeepsEditedValuesAndIsSeparate) {
  PointLight light;
  light.linear_atten_.Set(0.5);
  light.diffuse_.Set(glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  light.const_atten_.SetLocked(true);

  // The returned Component is owned by the unique_ptr; the dynamic_cast confirms that the copy is
  // still a PointLight.
  std::unique_ptr<Component> component(light.DuplicateComponent());
  auto* copy = dynamic_cast<PointLight*>(component.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->linear_atten_.Get(), 0.5);
  // quad_atten_ was never edited, so it keeps the 0.1 default from kAttenuations.
  EXPECT_DOUBLE_EQ(copy->quad_atten_.Get(), 0.1);
  EXPECT_EQ(copy->diffuse_.Get(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_TRUE(copy->const_atten_.IsLocked());

  // Edits made to the copy must not reach the original, which shows that the copy holds properties
  // of its own.
  copy->linear_atten_.Set(0.9);
  copy->diffuse_.Set(glm::vec4(1, 0, 0, 1));
  EXPECT_DOUBLE_EQ(light.linear_atten_.Get(), 0.5);
  EXPECT_EQ(light.diffuse_.Get(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST(LightTest, DuplicatedDirectionalLightKeepsItsColours) {
  DirectionalLight light;
  light.ambient_.Set(glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
  // Only the "G" channel is set, so the specular colour goes from (1, 1, 1, 1) to (1, 0.25, 1, 1).
  light.specular_.GetProperty("G")->Set(0.25);
  std::unique_ptr<Component> component(light.DuplicateComponent());
  auto* copy = dynamic_cast<DirectionalLight*>(component.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ambient_.Get(), glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
  EXPECT_EQ(copy->specular_.Get(), glm::vec4(1.0f, 0.25f, 1.0f, 1.0f));
  EXPECT_EQ(copy->diffuse_.Get(), glm::vec4(1, 1, 1, 1));
}

}  // namespace
