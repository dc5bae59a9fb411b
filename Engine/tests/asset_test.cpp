/*
 * Tests for the base asset: every construction of any asset kind takes the next uid from the
 * shared counter Asset::uid_counter_, and the counter never goes back. The tests also pin each
 * type's numeric value and the asset's starting state. Name and delete notices reach receivers
 * only when the caller invokes the signals.
 */
#include "resource/asset.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "resource/mesh.h"
#include "resource/texture.h"

// The counter is shared by all tests in the process, so only differences are checked. If the
// texture gets n, the mesh gets n+1, the lines n+2 and the second texture n+3, leaving the counter
// at n+4.
TEST(AssetTest, ConsecutiveConstructionsTakeConsecutiveUidsAcrossKinds) {
  const unsigned char pixel[4] = {1, 2, 3, 4};
  Texture texture("t", 1, 1, pixel);
  Mesh mesh("m", MeshType::Triangles);
  Mesh lines("l", MeshType::Lines);
  Texture second("t2", 1, 1, pixel);
  EXPECT_EQ(mesh.GetUID(), texture.GetUID() + 1);
  EXPECT_EQ(lines.GetUID(), mesh.GetUID() + 1);
  EXPECT_EQ(second.GetUID(), lines.GetUID() + 1);
  EXPECT_EQ(Asset::uid_counter_, second.GetUID() + 1);
}

TEST(AssetTest, UidsAreNotReusedAfterDestruction) {
  uint64_t first = 0;
  {
    Mesh mesh("gone", MeshType::Triangles);
    first = mesh.GetUID();
  }
  // The destroyed mesh's uid is not handed out again, so the next mesh gets first+1.
  Mesh next("next", MeshType::Triangles);
  EXPECT_EQ(next.GetUID(), first + 1);
}

TEST(AssetTest, AppendingAMeshToItselfTakesNoUid) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions({0, 0, 0});
  // Appending must not construct a temporary Mesh, or next would be mesh+2.
  mesh.Append(mesh, glm::mat4(1.0f));
  Mesh next("next", MeshType::Triangles);
  EXPECT_EQ(next.GetUID(), mesh.GetUID() + 1);
}

TEST(AssetTest, StartsWithNameOnlyAndFlagsCleared) {
  Mesh mesh("Sphere Mesh", MeshType::Triangles);
  EXPECT_EQ(mesh.GetName(), "Sphere Mesh");
  EXPECT_EQ(mesh.GetPath(), "");
  EXPECT_FALSE(mesh.IsNotSaved());
  EXPECT_FALSE(mesh.IsHidden());
  EXPECT_TRUE(mesh.GetProperties().empty());
  EXPECT_TRUE(mesh.name_changed_.Empty());
  EXPECT_TRUE(mesh.deleted_.Empty());
}

TEST(AssetTest, TypesMatchTheirStableValues) {
  const unsigned char pixel[4] = {0, 0, 0, 0};
  Texture texture("t", 1, 1, pixel);
  Mesh mesh("m", MeshType::Lines);
  const Asset& as_texture = texture;
  const Asset& as_mesh = mesh;
  // The casts pin the numbers: Texture is 0, Mesh 1, Material 2 and ShaderProgram 3. Within
  // MeshType, Triangles is 0 and Lines is 2.
  EXPECT_EQ(static_cast<int>(as_texture.GetType()), 0);
  EXPECT_EQ(static_cast<int>(as_mesh.GetType()), 1);
  EXPECT_EQ(static_cast<int>(AssetType::Material), 2);
  EXPECT_EQ(static_cast<int>(AssetType::ShaderProgram), 3);
  EXPECT_EQ(static_cast<int>(mesh.GetMeshType()), 2);
  EXPECT_EQ(static_cast<int>(MeshType::Triangles), 0);
}

// A receiver standing in for the asset browser and the resource properties.
struct AssetObserver {
  void OnNameChanged(std::string name) { names.push_back(name); }
  void OnDeleted() { ++deleted; }
  std::vector<std::string> names;
  int deleted = 0;
};

TEST(AssetTest, RenamingNotifiesOnlyWhenTheRenamerFiresTheSet) {
  Mesh mesh("old", MeshType::Triangles);
  AssetObserver observer;
  mesh.name_changed_.Add(&observer, &AssetObserver::OnNameChanged);
  mesh.deleted_.Add(&observer, &AssetObserver::OnDeleted);

  // SetName only stores the new name; whoever renames must invoke name_changed_ itself.
  mesh.SetName("new");
  EXPECT_TRUE(observer.names.empty());
  mesh.name_changed_.Invoke(mesh.GetName());
  EXPECT_EQ(observer.names, std::vector<std::string>{"new"});
  mesh.deleted_.Invoke();
  EXPECT_EQ(observer.deleted, 1);

  // The observer was declared after the mesh, so it is destroyed first. Detaching here keeps the
  // mesh from holding its address.
  mesh.name_changed_.Remove(&observer, &AssetObserver::OnNameChanged);
  mesh.deleted_.Remove(&observer, &AssetObserver::OnDeleted);
}
