#include <gtest/gtest.h>

#include <memory>

#include "resource/material.h"
#include "scene/components/mesh_renderer.h"
#include "value_recorder.h"

TEST(MeshRendererTest, IsItsOwnCategoryWithAnEmptyMaterial) {
  MeshRenderer renderer;
  EXPECT_EQ(renderer.GetType(), ComponentType::MeshRenderer);
  EXPECT_EQ(renderer.GetCategory(), ComponentType::MeshRenderer);
  ASSERT_EQ(renderer.GetProperties().size(), 1u);
  EXPECT_EQ(renderer.GetProperties()[0]->GetName(), "Material");
  EXPECT_EQ(renderer.GetMaterial(), nullptr);
}

TEST(MeshRendererTest, DuplicateSharesTheMaterial) {
  Material material("Blinn-Phong Material", nullptr);
  MeshRenderer renderer;
  renderer.material_.Set(&material);
  std::unique_ptr<Component> copy(renderer.DuplicateComponent());
  auto* duplicate = dynamic_cast<MeshRenderer*>(copy.get());
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->GetMaterial(), &material);

  // Each renderer holds its own registration: dropping the copy leaves the source's in place.
  copy.reset();
  EXPECT_TRUE(material.deleted_.Contains(&renderer.material_,
                                         &ResourceProperty<Material>::AssetDeleted));
  EXPECT_EQ(material.deleted_.Size(), 1u);
}

TEST(MeshRendererTest, UnloadedMaterialLeavesTheRendererWithoutOne) {
  Material other("Other", nullptr);  // outlives the renderer that refers to it last
  auto material = std::make_unique<Material>("Gray", nullptr);
  MeshRenderer renderer;
  renderer.material_.Set(material.get());
  ValueRecorder<Material*> recorder;
  renderer.material_.value_changed_.Add(&recorder, &ValueRecorder<Material*>::On);

  material->deleted_.Invoke();
  material.reset();
  EXPECT_EQ(renderer.GetMaterial(), nullptr);
  ASSERT_EQ(recorder.values.size(), 1u);
  EXPECT_EQ(recorder.values[0], nullptr);
  // Setting a new material after the unload must not touch the destroyed one.
  renderer.material_.Set(&other);
  EXPECT_EQ(renderer.GetMaterial(), &other);
}
