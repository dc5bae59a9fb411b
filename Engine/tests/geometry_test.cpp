/*
 * Checks the Geometry component: its type and category, its single visible property named "Mesh",
 * and what DuplicateComponent and a mesh's deleted_ signal do to the mesh reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "resource/mesh.h"
#include "scene/components/geometry.h"
#include "value_recorder.h"

// Geometry's one property, the mesh reference: copied by duplication, cleared by an unload.
TEST(GeometryTest, IsItsOwnCategoryWithOneVisibleMeshProperty) {
  Geometry geometry;
  EXPECT_EQ(geometry.GetType(), ComponentType::Geometry);
  EXPECT_EQ(geometry.GetCategory(), ComponentType::Geometry);
  ASSERT_EQ(geometry.GetProperties().size(), 1u);
  EXPECT_EQ(geometry.GetProperties()[0]->GetName(), "Mesh");
  EXPECT_FALSE(geometry.mesh_property_.IsHidden());
  EXPECT_EQ(geometry.GetMesh(), nullptr);
}

TEST(GeometryTest, DuplicateOfAnEmptyGeometryIsEmpty) {
  Geometry geometry;
  std::unique_ptr<Component> copy(geometry.DuplicateComponent());
  auto* duplicate = dynamic_cast<Geometry*>(copy.get());
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->GetType(), ComponentType::Geometry);
  EXPECT_EQ(duplicate->GetMesh(), nullptr);
}

TEST(GeometryTest, DuplicateSharesTheMeshAndBothLetGoWhenItIsUnloaded) {
  auto mesh = std::make_unique<Mesh>("Teapot", MeshType::Triangles);
  Geometry geometry;
  // The mesh is set through the property itself, which is what the duplicate is expected to copy.
  geometry.mesh_property_.Set(mesh.get());
  std::unique_ptr<Component> copy(geometry.DuplicateComponent());
  auto* duplicate = static_cast<Geometry*>(copy.get());
  EXPECT_EQ(duplicate->GetMesh(), mesh.get());

  ValueRecorder<Mesh*> recorder;
  duplicate->mesh_property_.value_changed_.Add(&recorder, &ValueRecorder<Mesh*>::On);
  // The signal is raised while the mesh still exists, and the mesh is freed only afterwards, so no
  // holder sees a dangling pointer during the notification.
  mesh->deleted_.Invoke();
  mesh.reset();
  EXPECT_EQ(geometry.GetMesh(), nullptr);
  EXPECT_EQ(duplicate->GetMesh(), nullptr);
  // The duplicate's property reports exactly one change, and that change is to nullptr.
  ASSERT_EQ(recorder.values.size(), 1u);
  EXPECT_EQ(recorder.values[0], nullptr);
}
