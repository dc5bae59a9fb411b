// Meshes of equal content hold one set of arrays (the shapes of one kind and settings), while each
// keeps its own identity; whatever writes a mesh's arrays first gives that mesh arrays of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "mesh_processing.h"
#include "resource/mesh.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/geometry.h"
#include "scene/components/plane.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"
#include "scene/components/surface_of_revolution.h"

namespace {

struct ShapeCase {
  const char* kind;
  std::function<std::unique_ptr<Geometry>()> make;
  // Changes one setting so that the shape builds another mesh; null when no setting of the
  // shape does without a file.
  std::function<void(Geometry&)> change;
};

std::vector<ShapeCase> Shapes() {
  return {
      {"Plane", [] { return std::make_unique<Plane>(); },
       [](Geometry& g) { static_cast<Plane&>(g).subdivisions_.Set(2); }},
      {"Cone", [] { return std::make_unique<Cone>(); },
       [](Geometry& g) { static_cast<Cone&>(g).subdivisions_.Set(1); }},
      {"Cylinder", [] { return std::make_unique<Cylinder>(); },
       [](Geometry& g) { static_cast<Cylinder&>(g).subdivisions_.Set(1); }},
      {"Sphere", [] { return std::make_unique<Sphere>(); },
       [](Geometry& g) { static_cast<Sphere&>(g).roundness_.Set(0.25); }},
      {"Ring", [] { return std::make_unique<Ring>(); },
       [](Geometry& g) { static_cast<Ring&>(g).width_.Set(0.2); }},
      {"Surface of Revolution", [] { return std::make_unique<SurfaceOfRevolution>(); }, nullptr},
  };
}

void ExpectSameContent(const Mesh& a, const Mesh& b) {
  EXPECT_EQ(a.GetPositions(), b.GetPositions());
  EXPECT_EQ(a.GetNormals(), b.GetNormals());
  EXPECT_EQ(a.GetUVs(), b.GetUVs());
  EXPECT_EQ(a.GetColors(), b.GetColors());
  EXPECT_EQ(a.GetTriangles(), b.GetTriangles());
}

TEST(MeshSharing, ShapesOfOneKindAndSettingsShareArraysAndKeepTheirIdentity) {
  for (const ShapeCase& shape : Shapes()) {
    SCOPED_TRACE(shape.kind);
    std::unique_ptr<Geometry> a = shape.make();
    std::unique_ptr<Geometry> b = shape.make();
    std::unique_ptr<Geometry> copy(static_cast<Geometry*>(a->DuplicateComponent()));
    Mesh& ma = *a->GetMesh();
    Mesh& mb = *b->GetMesh();
    EXPECT_NE(&ma, &mb);
    EXPECT_NE(ma.GetUID(), mb.GetUID());
    EXPECT_EQ(ma.GetName(), mb.GetName());
    EXPECT_EQ(ma.GetVersion(), mb.GetVersion());
    EXPECT_EQ(&ma.GetData(), &mb.GetData());
    EXPECT_EQ(&copy->GetMesh()->GetData(), &ma.GetData());
    EXPECT_NE(copy->GetMesh(), &ma);
    if (!shape.change) continue;
    // Built fresh, the changed shape's mesh is what an unshared build of those settings gives.
    std::unique_ptr<Geometry> alone = shape.make();
    shape.change(*b);
    EXPECT_NE(&b->GetMesh()->GetData(), &ma.GetData());
    ExpectSameContent(*a->GetMesh(), *copy->GetMesh());
    shape.change(*alone);
    EXPECT_EQ(&alone->GetMesh()->GetData(), &b->GetMesh()->GetData());
  }
}

// Each way of writing a mesh's arrays, applied to one of two spheres sharing theirs.
struct WriteCase {
  const char* name;
  std::function<void(Mesh&)> write;
};

std::vector<WriteCase> Writes() {
  return {
      {"SetPositions", [](Mesh& m) { m.SetPositions(std::vector<float>(m.GetPositions().size(), 1.0f)); }},
      {"SetColors", [](Mesh& m) { m.SetColors(std::vector<float>(m.GetPositions().size(), 0.5f)); }},
      {"SetTriangles", [](Mesh& m) { m.SetTriangles({0, 1, 2}); }},
      {"moved SetNormals", [](Mesh& m) { m.SetNormals(std::vector<float>(3, 0.0f)); }},
      {"Append itself", [](Mesh& m) { m.Append(m, glm::translate(glm::mat4(1.0f), {1, 0, 0})); }},
      {"FilterMesh in place", [](Mesh& m) { MeshProcessing::FilterMesh(m, m, 0.5); }},
  };
}

TEST(MeshSharing, AWriteGivesTheWriterArraysOfItsOwn) {
  for (const WriteCase& write : Writes()) {
    SCOPED_TRACE(write.name);
    Sphere a, b;
    Mesh& ma = *a.GetMesh();
    Mesh& mb = *b.GetMesh();
    ASSERT_EQ(&ma.GetData(), &mb.GetData());
    Sphere untouched;
    const uint64_t version_a = ma.GetVersion();
    const uint64_t version_b = mb.GetVersion();
    write.write(mb);
    EXPECT_NE(&ma.GetData(), &mb.GetData());
    EXPECT_GT(mb.GetVersion(), version_b);
    EXPECT_EQ(ma.GetVersion(), version_a);
    ExpectSameContent(ma, *untouched.GetMesh());
    EXPECT_EQ(&ma.GetData(), &untouched.GetMesh()->GetData());
    // A sphere made after the write still gets the arrays as built.
    Sphere later;
    EXPECT_EQ(&later.GetMesh()->GetData(), &ma.GetData());
  }
}

// Even the last mesh holding shared arrays writes a copy: the arrays as built go with it and are
// not offered again, so a shape made afterwards builds its mesh anew.
TEST(MeshSharing, ArraysWrittenByTheirLastHolderAreNotOfferedAgain) {
  auto sphere = std::make_unique<Sphere>();
  Mesh& mesh = *sphere->GetMesh();
  const std::vector<float> built = mesh.GetPositions();
  MeshProcessing::FilterMesh(mesh, mesh, 1.0);
  EXPECT_FALSE(mesh.GetData().IsShared());
  ASSERT_NE(mesh.GetPositions(), built);
  Sphere next;
  EXPECT_NE(&next.GetMesh()->GetData(), &mesh.GetData());
  EXPECT_EQ(next.GetMesh()->GetPositions(), built);
  EXPECT_TRUE(next.GetMesh()->GetData().IsShared());
}

// Arrays go with their last mesh; the next shape of those settings builds them again.
TEST(MeshSharing, ArraysLiveAsLongAsAMeshHoldsThem) {
  auto first = std::make_unique<Cone>();
  const std::vector<float> built = first->GetMesh()->GetPositions();
  auto second = std::make_unique<Cone>();
  first.reset();
  EXPECT_EQ(second->GetMesh()->GetPositions(), built);
  second.reset();
  Cone again;
  EXPECT_EQ(again.GetMesh()->GetPositions(), built);
  EXPECT_TRUE(again.GetMesh()->GetData().IsShared());
}

TEST(MeshSharing, ShareArraysOfMovesTheVersionOnAndCopiesOnWrite) {
  Mesh source("source", MeshType::Triangles);
  source.SetPositions({0, 0, 0, 1, 0, 0, 0, 1, 0});
  source.SetTriangles({0, 1, 2});
  Mesh mesh("mesh", MeshType::Triangles);
  mesh.SetPositions({5, 5, 5});
  mesh.SetPositions({6, 6, 6});
  mesh.SetPositions({7, 7, 7});
  mesh.ShareArraysOf(source);
  EXPECT_EQ(&mesh.GetData(), &source.GetData());
  EXPECT_TRUE(source.GetData().IsShared());
  EXPECT_EQ(mesh.GetVersion(), 4u);  // past its own 3, though the source is at 2
  EXPECT_EQ(mesh.GetName(), "mesh");
  source.SetUVs({0, 0, 1, 0, 0, 1});
  EXPECT_TRUE(mesh.GetUVs().empty());
  EXPECT_EQ(mesh.GetPositions(), source.GetPositions());
  EXPECT_NE(&mesh.GetData(), &source.GetData());
}

}  // namespace
