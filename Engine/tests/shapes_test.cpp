/*
 * Tests the procedural shape components Plane, Cone, Cylinder, Ring and Sphere. A parameterised
 * suite runs each ShapeCase through every Subdivisions index. It checks vertex and index counts
 * against closed-form formulas, array layout, triangle winding against vertex normals, and
 * closedness through a welded edge count. It also checks that setting changes rebuild without
 * notifying mesh_property_ listeners, that duplicates own separate meshes, and that held builds
 * wait for one build on the outer release. Per-shape tests then pin exact default layouts, first
 * triangles and normals, and edge cases of Ring width and Sphere roundness.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "properties/choice_property.h"
#include "properties/range_property.h"
#include "resource/mesh.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/plane.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"
#include "value_recorder.h"

namespace {

// Reads one vertex from a flat xyz array; vertex 2 reads elements 6, 7 and 8.
glm::vec3 Vec3At(const std::vector<float>& values, uint32_t vertex) {
  return glm::vec3(values[3 * vertex], values[3 * vertex + 1], values[3 * vertex + 2]);
}

// Indices are flat, three per triangle; triangle 1 is indices 3, 4 and 5.
std::vector<uint32_t> Triangle(const Mesh& mesh, std::size_t t) {
  const auto& indices = mesh.GetTriangles();
  return {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
}

// Layout checks every generated mesh must pass: whole triangles, indices in range, per-vertex
// arrays of full length, no NaN or infinity anywhere.
void ExpectWellFormed(const Mesh& mesh) {
  // The vertex count comes from positions alone, so a normals or UV array of the wrong length
  // fails the checks below even when positions are right.
  const std::size_t vertices = mesh.GetPositions().size() / 3;
  EXPECT_EQ(mesh.GetMeshType(), MeshType::Triangles);
  EXPECT_EQ(mesh.GetPositions().size(), 3 * vertices);
  EXPECT_EQ(mesh.GetNormals().size(), 3 * vertices);
  EXPECT_EQ(mesh.GetUVs().size(), 2 * vertices);
  EXPECT_TRUE(mesh.GetColors().empty());
  EXPECT_EQ(mesh.GetTriangles().size() % 3, 0u);
  std::size_t out_of_range = 0;
  // Each bad index adds 1; counting gives one failure message instead of thousands on a large
  // mesh.
  for (uint32_t index : mesh.GetTriangles()) out_of_range += index >= vertices;
  EXPECT_EQ(out_of_range, 0u);
  std::size_t not_finite = 0;
  // isfinite rejects both NaN and infinity, across positions, normals and UVs.
  for (const auto* values : {&mesh.GetPositions(), &mesh.GetNormals(), &mesh.GetUVs()}) {
    for (float value : *values) not_finite += !std::isfinite(value);
  }
  EXPECT_EQ(not_finite, 0u);
}

// Counts the triangles whose face normal (from their winding) disagrees with one of their vertex
// normals, and the degenerate ones, which have no face normal.
struct WindingReport {
  // A triangle counts once here even if several of its vertex normals disagree.
  std::size_t disagreeing = 0;
  std::size_t degenerate = 0;
};

// The face normal is (b - a) x (c - a), so it points to the side from which the triangle's
// vertices run counter-clockwise.
WindingReport CheckWinding(const Mesh& mesh) {
  WindingReport report;
  const auto& positions = mesh.GetPositions();
  const auto& normals = mesh.GetNormals();
  for (std::size_t t = 0; t < mesh.GetTriangles().size() / 3; ++t) {
    const auto tri = Triangle(mesh, t);
    const glm::vec3 a = Vec3At(positions, tri[0]);
    const glm::vec3 face = glm::cross(Vec3At(positions, tri[1]) - a, Vec3At(positions, tri[2]) - a);
    // A near-zero cross product means zero area; such triangles are counted as degenerate and
    // skipped, because their direction means nothing.
    if (glm::length(face) < 1e-12f) {
      ++report.degenerate;
      continue;
    }
    for (uint32_t v : tri) {
      // A normal exactly perpendicular to the face (dot of zero) also counts as disagreeing.
      if (glm::dot(face, Vec3At(normals, v)) <= 0.0f) {
        ++report.disagreeing;
        break;
      }
    }
  }
  return report;
}

// Every directed edge appears once and its reverse once, after vertices at the same place (within
// 1e-5) are taken as one; so a shape that repeats vertices at seams or creases still counts as
// closed. Returns the number of edges that break the rule.
std::size_t CountOpenEdges(const Mesh& mesh) {
  const auto& positions = mesh.GetPositions();
  // Welding compares each vertex with every earlier one, which is quadratic but fine for the few
  // thousand vertices of the largest meshes here (a Sphere at index 5 has 6146).
  const uint32_t count = static_cast<uint32_t>(positions.size() / 3);
  std::vector<uint32_t> weld(count);
  for (uint32_t v = 0; v < count; ++v) {
    weld[v] = v;
    for (uint32_t w = 0; w < v; ++w) {
      // Only vertices that are still their own representative are candidates, so every vertex maps
      // straight to the first vertex at its place and never through a chain.
      if (weld[w] == w && glm::length(Vec3At(positions, v) - Vec3At(positions, w)) < 1e-5f) {
        weld[v] = w;
        break;
      }
    }
  }
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (std::size_t t = 0; t < mesh.GetTriangles().size() / 3; ++t) {
    const auto tri = Triangle(mesh, t);
    // Each triangle adds its three directed edges in winding order, a to b, b to c and c to a,
    // keyed by welded ids.
    for (int e = 0; e < 3; ++e) ++edges[{weld[tri[e]], weld[tri[(e + 1) % 3]]}];
  }
  std::size_t open = 0;
  for (const auto& [edge, uses] : edges) {
    auto reverse = edges.find({edge.second, edge.first});
    // An edge breaks the rule if its direction is used more than once, or if its reverse is
    // missing or used more than once. A consistently wound closed surface pairs each edge exactly
    // once with its reverse.
    if (uses != 1 || reverse == edges.end() || reverse->second != 1) ++open;
  }
  return open;
}

// A shape component with the knobs the tables turn.
struct ShapeCase {
  // Serves both as the test parameter's name and as the expected Mesh name.
  std::string name;
  // Builds the shape with its mesh built at once on each setting change.
  std::function<std::unique_ptr<Geometry>()> make;
  // Makes one with its mesh builds held.
  std::function<std::unique_ptr<Geometry>()> make_held;
  // Returns the "Subdivisions" property of a shape made by `make`.
  std::function<ChoiceProperty&(Geometry&)> subdivisions;
  // For example, the Sphere at index 0 expects 8.
  std::function<std::size_t(int)> vertices;  // by "Subdivisions" index
  // A count of indices, three per triangle, not a count of triangles.
  std::function<std::size_t(int)> indices;
  // The Subdivisions index a newly made shape must start at.
  int default_index;
  // Whether CountOpenEdges must find none; the Plane has a border and is false.
  bool closed;
};

// Binds the factories and the Subdivisions accessor to T, so a table row gives only counts. The
// static_cast is valid because every shape passed in comes from this case's factories.
template <typename T>
ShapeCase MakeCase(std::string name, std::function<std::size_t(int)> vertices,
                   std::function<std::size_t(int)> indices, int default_index, bool closed) {
  return {std::move(name),
          [] { return std::make_unique<T>(); },
          [] { return std::make_unique<T>(Geometry::MeshBuild::Held); },
          [](Geometry& shape) -> ChoiceProperty& { return static_cast<T&>(shape).subdivisions_; },
          std::move(vertices),
          std::move(indices),
          default_index,
          closed};
}

// Segments around a circle: 4 doubled per index, 4, 8, 16, 32, 64 and 128 for indices 0 to 5.
std::size_t Segments(int index) { return std::size_t{4} << index; }
// Grid cells per square face: 4 to the power of the index, from 1 up to 1024.
std::size_t Cells(int index) { return std::size_t{1} << (2 * index); }
// Grid points along one edge: 2 to the power of the index, plus 1; this gives 2, 3, 5, 9, 17 and
// 33.
std::size_t SpherePoints(int index) { return (std::size_t{1} << index) + 1; }

// Worked counts that the per-shape tests repeat: Plane at index 0 has n = 2, so 8 vertices and 12
// indices, and at index 5 it has 2178 and 12288. Cone at index 3 has 32 segments, so 100 and 192.
// Cylinder at index 3 has 134 and 384. Ring at index 3 has 264 and 768.
std::vector<ShapeCase> Shapes() {
  return {
      MakeCase<Plane>(
          "Plane", [](int i) { return 2 * (SpherePoints(i) * SpherePoints(i)); },
          [](int i) { return 12 * Cells(i); }, 0, false),
      MakeCase<Cone>(
          "Cone", [](int i) { return 3 * Segments(i) + 4; }, [](int i) { return 6 * Segments(i); },
          3, true),
      MakeCase<Cylinder>(
          "Cylinder", [](int i) { return 4 * Segments(i) + 6; },
          [](int i) { return 12 * Segments(i); }, 3, true),
      MakeCase<Ring>(
          "Ring", [](int i) { return 8 * (Segments(i) + 1); },
          [](int i) { return 24 * Segments(i); }, 3, true),
      MakeCase<Sphere>(
          "Sphere",
          [](int i) {
            // 6n² - 12n + 8 is the number of distinct points on a cube surface with n grid points
            // per edge. n = 2 gives 8, n = 3 gives 26, and n = 17 (the default, index 4) gives
            // 1538.
            const std::size_t n = SpherePoints(i);
            return 6 * n * n - 12 * n + 8;
          },
          [](int i) { return 36 * Cells(i); }, 4, true),
  };
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Names each instantiation after its case, for example the Sphere run ends in /Sphere.
std::string CaseName(const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; }

}  // namespace

// Over every "Subdivisions" index: the counts, well-formed arrays, every triangle wound to agree
// with its vertex normals (no shape has degenerate triangles at its default settings), and the
// closed shapes closed.
TEST_P(ShapeTest, EverySubdivisionBuildsAWellFormedMesh) {
  const ShapeCase& shape_case = GetParam();
  auto shape = shape_case.make();
  EXPECT_EQ(shape->GetCategory(), ComponentType::Geometry);
  EXPECT_TRUE(shape->mesh_property_.IsHidden());
  // Before any change, the index must be the case's default.
  EXPECT_EQ(shape_case.subdivisions(*shape).Get(), shape_case.default_index);
  for (int index = 0; index <= 5; ++index) {
    SCOPED_TRACE("Subdivisions " + std::to_string(index));
    // With builds not held, setting the index rebuilds at once, so GetMesh below returns the new
    // mesh.
    shape_case.subdivisions(*shape).Set(index);
    const Mesh* mesh = shape->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetName(), shape_case.name);
    EXPECT_EQ(mesh->GetPositions().size() / 3, shape_case.vertices(index));
    EXPECT_EQ(mesh->GetTriangles().size(), shape_case.indices(index));
    ExpectWellFormed(*mesh);
    const WindingReport winding = CheckWinding(*mesh);
    EXPECT_EQ(winding.disagreeing, 0u);
    EXPECT_EQ(winding.degenerate, 0u);
    // The Plane skips this check because its border edges have no reverse.
    if (shape_case.closed) {
      EXPECT_EQ(CountOpenEdges(*mesh), 0u);
    }
  }
}

TEST_P(ShapeTest, EachSettingChangeRebuildsSilentlyAndMovesTheRegistration) {
  const ShapeCase& shape_case = GetParam();
  auto shape = shape_case.make();
  ValueRecorder<Mesh*> mesh_notices;
  // The recorder stays empty only if no rebuild announces its new mesh to listeners.
  shape->mesh_property_.value_changed_.Add(&mesh_notices, &ValueRecorder<Mesh*>::On);
  // Each index differs from the one before it, so every Set must produce a new Mesh object.
  for (int index : {1, 5, 0, 2}) {
    const Mesh* before = shape->GetMesh();
    shape_case.subdivisions(*shape).Set(index);
    Mesh* after = shape->GetMesh();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetPositions().size() / 3, shape_case.vertices(index));
    // The new mesh's deleted_ event holds mesh_property_'s handler exactly once. The registration
    // moved to the new mesh instead of piling up.
    EXPECT_TRUE(after->deleted_.Contains(&shape->mesh_property_,
                                         &ResourceProperty<Mesh>::AssetDeleted));
    EXPECT_EQ(after->deleted_.Size(), 1u);
  }
  EXPECT_TRUE(mesh_notices.values.empty());
  // An index above the labels selects the last one.
  shape_case.subdivisions(*shape).Set(9);
  // An index of 9 clamps to index 5, so the count matches the last label.
  EXPECT_EQ(shape->GetMesh()->GetPositions().size() / 3, shape_case.vertices(5));
}

TEST_P(ShapeTest, DuplicateBuildsAndKeepsItsOwnMesh) {
  const ShapeCase& shape_case = GetParam();
  auto shape = shape_case.make();
  shape_case.subdivisions(*shape).Set(1);
  // The returned component is owned by the unique_ptr from here on.
  std::unique_ptr<Component> copy_component(shape->DuplicateComponent());
  auto* copy = dynamic_cast<Geometry*>(copy_component.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), shape->GetType());
  EXPECT_EQ(shape_case.subdivisions(*copy).Get(), 1);
  EXPECT_TRUE(copy->mesh_property_.IsHidden());
  Mesh* copy_mesh = copy->GetMesh();
  ASSERT_NE(copy_mesh, nullptr);
  // The copy has a separate Mesh object with identical positions.
  EXPECT_NE(copy_mesh, shape->GetMesh());
  EXPECT_EQ(copy_mesh->GetPositions().size() / 3, shape_case.vertices(1));
  EXPECT_EQ(copy_mesh->GetPositions(), shape->GetMesh()->GetPositions());

  // The source rebuilding and then dying leaves the copy's mesh alone.
  shape_case.subdivisions(*shape).Set(4);
  shape.reset();
  // After the source rebuilds and is destroyed, the copy's mesh pointer and contents are
  // unchanged.
  EXPECT_EQ(copy->GetMesh(), copy_mesh);
  EXPECT_EQ(copy_mesh->GetPositions().size() / 3, shape_case.vertices(1));
  shape_case.subdivisions(*copy).Set(2);
  EXPECT_EQ(copy->GetMesh()->GetPositions().size() / 3, shape_case.vertices(2));
}

// Held builds: no mesh while the settings change, one silent build from the last ones on the
// outer release, and from then on every change rebuilds at once again.
TEST_P(ShapeTest, HeldBuildsMakeOneMeshFromTheLastSettings) {
  const ShapeCase& shape_case = GetParam();
  // Built held, so no mesh exists until every hold is released.
  auto shape = shape_case.make_held();
  ValueRecorder<Mesh*> mesh_notices;
  shape->mesh_property_.value_changed_.Add(&mesh_notices, &ValueRecorder<Mesh*>::On);
  EXPECT_EQ(shape->GetMesh(), nullptr);
  // The first Set happens under the construction hold. HoldMeshBuilds then nests a second hold, so
  // two releases are needed.
  shape_case.subdivisions(*shape).Set(5);
  shape->HoldMeshBuilds();
  shape_case.subdivisions(*shape).Set(1);
  EXPECT_EQ(shape->GetMesh(), nullptr);
  shape->ReleaseMeshBuilds();
  EXPECT_EQ(shape->GetMesh(), nullptr);  // still held once
  // The outer release builds once from the last setting, index 1; index 5 is never built.
  shape->ReleaseMeshBuilds();
  Mesh* built = shape->GetMesh();
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetPositions().size() / 3, shape_case.vertices(1));
  auto reference = shape_case.make();
  shape_case.subdivisions(*reference).Set(1);
  // A deferred build must match, array for array, an immediate build at the same index.
  EXPECT_EQ(built->GetPositions(), reference->GetMesh()->GetPositions());
  EXPECT_EQ(built->GetTriangles(), reference->GetMesh()->GetTriangles());
  EXPECT_EQ(built->deleted_.Size(), 1u);
  // A release without a hold, or one with nothing changed, builds nothing.
  shape->ReleaseMeshBuilds();
  shape->HoldMeshBuilds();
  shape->ReleaseMeshBuilds();
  // Neither the unmatched release nor the empty hold-and-release pair replaced the mesh.
  EXPECT_EQ(shape->GetMesh(), built);
  shape_case.subdivisions(*shape).Set(2);
  ASSERT_NE(shape->GetMesh(), built);
  EXPECT_EQ(shape->GetMesh()->GetPositions().size() / 3, shape_case.vertices(2));
  // Even the first deferred build sent no notice to the recorder.
  EXPECT_TRUE(mesh_notices.values.empty());
}

// Runs each suite test once for each of the five ShapeCases from Shapes.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest, ::testing::ValuesIn(Shapes()), CaseName);

TEST(ShapeTypesTest, TypesAndCategories) {
  const std::pair<std::unique_ptr<Geometry>, ComponentType> cases[] = {
      {std::make_unique<Plane>(), ComponentType::Plane},
      {std::make_unique<Sphere>(), ComponentType::Sphere},
      {std::make_unique<Cylinder>(), ComponentType::Cylinder},
      {std::make_unique<Ring>(), ComponentType::Ring},
      {std::make_unique<Cone>(), ComponentType::Cone},
  };
  for (const auto& [shape, type] : cases) {
    EXPECT_EQ(shape->GetType(), type);
    EXPECT_EQ(shape->GetCategory(), ComponentType::Geometry);
    // Every shape lists mesh_property_ as its first property.
    EXPECT_EQ(shape->GetProperties()[0], &shape->mesh_property_);
  }
}

TEST(PlaneTest, DefaultMeshLayout) {
  Plane plane;
  const Mesh& mesh = *plane.GetMesh();
  // Two sides of four vertices each. Vertices 0 to 3 sit at z = +1e-5 with normals facing +z, and
  // 4 to 7 sit at z = -1e-5 facing -z. The back side's triangles run in the opposite order.
  ASSERT_EQ(mesh.GetPositions().size(), 8u * 3);
  ASSERT_EQ(mesh.GetTriangles(), (std::vector<uint32_t>{2, 0, 1, 3, 2, 1, 4, 6, 5, 6, 7, 5}));
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 0), glm::vec3(-0.5f, -0.5f, 1e-5f));
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 7), glm::vec3(0.5f, 0.5f, -1e-5f));
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 3), glm::vec3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 4), glm::vec3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(mesh.GetUVs()[2 * 5], 1.0f);
  EXPECT_EQ(mesh.GetUVs()[2 * 5 + 1], 0.0f);
}

TEST(PlaneTest, SubdivisionFiveCounts) {
  auto mesh = Plane::CreateMesh(5);
  // With n = 33 grid points: 2 × 33² = 2178 vertices and 12 × 1024 = 12288 indices.
  EXPECT_EQ(mesh->GetPositions().size() / 3, 2178u);
  EXPECT_EQ(mesh->GetTriangles().size(), 12288u);
}

TEST(ConeTest, DefaultMeshLayout) {
  Cone cone;
  const Mesh& mesh = *cone.GetMesh();
  ASSERT_EQ(mesh.GetPositions().size() / 3, 100u);
  ASSERT_EQ(mesh.GetTriangles().size(), 192u);
  // Vertex 0 is the base centre and vertex 1 a rim point at radius 0.5. The 32 base triangles come
  // first, so triangle 32 is the first side triangle.
  EXPECT_EQ(Triangle(mesh, 0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(Triangle(mesh, 32), (std::vector<uint32_t>{35, 36, 37}));
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 0), glm::vec3(0.0f, -0.5f, 0.0f));
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 1), glm::vec3(0.5f, -0.5f, 0.0f));
  // Vertex 34 is the apex, one unit above the base centre.
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 34), glm::vec3(0.0f, 0.5f, 0.0f));
  const glm::vec3 lean = Vec3At(mesh.GetNormals(), 35);
  // The side normal at vertex 35 leans 45 degrees between the x and y axes.
  EXPECT_NEAR(lean.x, 0.70710677f, 1e-6f);
  EXPECT_NEAR(lean.y, 0.70710677f, 1e-6f);
  EXPECT_NEAR(mesh.GetUVs()[2 * 99], 1.0f, 1e-6f);  // the seam's last rim copy
}

TEST(ConeTest, SubdivisionZeroHasFourSegments) {
  Cone cone;
  cone.subdivisions_.Set(0);
  // Four segments: 3 × 4 + 4 = 16 vertices and 6 × 4 = 24 indices.
  EXPECT_EQ(cone.GetMesh()->GetPositions().size() / 3, 16u);
  EXPECT_EQ(cone.GetMesh()->GetTriangles().size(), 24u);
}

TEST(CylinderTest, DefaultMeshLayout) {
  Cylinder cylinder;
  const Mesh& mesh = *cylinder.GetMesh();
  ASSERT_EQ(mesh.GetPositions().size() / 3, 134u);
  ASSERT_EQ(mesh.GetTriangles().size(), 384u);
  // The 64 cap triangles (32 per cap) come first, so triangle 64 starts the wall, with two
  // triangles per wall quad.
  EXPECT_EQ(Triangle(mesh, 0), (std::vector<uint32_t>{2, 0, 4}));
  EXPECT_EQ(Triangle(mesh, 1), (std::vector<uint32_t>{1, 3, 5}));
  EXPECT_EQ(Triangle(mesh, 64), (std::vector<uint32_t>{69, 68, 71}));
  EXPECT_EQ(Triangle(mesh, 65), (std::vector<uint32_t>{68, 70, 71}));
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 68), glm::vec3(1.0f, 0.0f, 0.0f));
  // Vertex 3 belongs to the bottom cap, whose normal points down.
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 3), glm::vec3(0.0f, -1.0f, 0.0f));
}

TEST(RingTest, DefaultMeshLayout) {
  Ring ring;
  // The defaults are float values widened to double, so equality needs the same float rounding.
  EXPECT_EQ(ring.width_.Get(), static_cast<double>(0.05f));
  EXPECT_EQ(ring.width_.GetStep(), static_cast<double>(0.01f));
  const Mesh& mesh = *ring.GetMesh();
  ASSERT_EQ(mesh.GetPositions().size() / 3, 264u);
  ASSERT_EQ(mesh.GetTriangles().size(), 256u * 3);
  // The width is centred on radius 0.5: 0.5 - 0.05 / 2 = 0.475 and 0.5 + 0.025 = 0.525.
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 0), glm::vec3(0.475f, 0.5f, 0.0f));
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 1), glm::vec3(0.525f, 0.5f, 0.0f));
  // Sections of 66 vertices and 64 triangles: top, bottom, outer wall, inner wall. The top face
  // is wound counter-clockwise seen from above.
  EXPECT_EQ(Triangle(mesh, 0), (std::vector<uint32_t>{1, 0, 3}));
  EXPECT_EQ(Triangle(mesh, 1), (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(Triangle(mesh, 64), (std::vector<uint32_t>{66, 67, 68}));
  EXPECT_EQ(Triangle(mesh, 65), (std::vector<uint32_t>{67, 69, 68}));
  // Triangle 128 starts the outer wall (section 2) and triangle 192 the inner wall, whose normals
  // point toward the centre.
  EXPECT_EQ(Triangle(mesh, 128), (std::vector<uint32_t>{133, 132, 135}));
  EXPECT_EQ(Triangle(mesh, 192), (std::vector<uint32_t>{198, 199, 200}));
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 0), glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 198), glm::vec3(-1.0f, 0.0f, 0.0f));
}

TEST(RingTest, EveryWidthKeepsTheLayoutAndStaysFinite) {
  struct WidthCase {
    double width;
    bool degenerate;  // zero-width faces (width 0) or an inner radius of 0 (width 1)
  };
  const WidthCase cases[] = {{0.05, false}, {0.2, false}, {0.5, false}, {0.0, true}, {1.0, true},
                             {std::numeric_limits<double>::quiet_NaN(), true}};
  for (const WidthCase& c : cases) {
    SCOPED_TRACE("Width " + ::testing::PrintToString(c.width));
    // 128 segments give 8 × 129 = 1032 vertices whatever the width. Even a NaN width must give
    // finite arrays.
    auto mesh = Ring::CreateMesh(128, c.width);
    EXPECT_EQ(mesh->GetPositions().size() / 3, 1032u);
    EXPECT_EQ(mesh->GetTriangles().size(), 24u * 128);
    ExpectWellFormed(*mesh);
    const WindingReport winding = CheckWinding(*mesh);
    EXPECT_EQ(winding.disagreeing, 0u);
    // Degenerate widths still must not disagree in winding, but may have zero-area triangles and
    // unpaired edges.
    if (!c.degenerate) {
      EXPECT_EQ(winding.degenerate, 0u);
      EXPECT_EQ(CountOpenEdges(*mesh), 0u);
    }
  }
}

TEST(RingTest, WidthChangeReplacesTheMesh) {
  Ring ring;
  const Mesh* before = ring.GetMesh();
  ring.width_.Set(0.2);
  ASSERT_NE(ring.GetMesh(), before);
  // Width 0.2 puts vertex 0 at x = 0.4 and vertex 1 (element 3) at x = 0.6.
  EXPECT_FLOAT_EQ(ring.GetMesh()->GetPositions()[0], 0.4f);
  EXPECT_FLOAT_EQ(ring.GetMesh()->GetPositions()[3], 0.6f);
}

TEST(RingTest, DuplicateKeepsBothSettings) {
  Ring ring;
  ring.subdivisions_.Set(5);
  ring.width_.Set(0.3);
  std::unique_ptr<Component> copy_component(ring.DuplicateComponent());
  auto* copy = static_cast<Ring*>(copy_component.get());
  EXPECT_EQ(copy->subdivisions_.Get(), 5);
  EXPECT_EQ(copy->width_.Get(), 0.3);
  EXPECT_EQ(copy->GetMesh()->GetPositions().size() / 3, 1032u);
  // Width 0.3 gives an inner radius of 0.5 - 0.15 = 0.35, and index 5 gives 1032 vertices.
  EXPECT_FLOAT_EQ(copy->GetMesh()->GetPositions()[0], 0.35f);
}

TEST(SphereTest, SubdivisionZeroLayout) {
  Sphere sphere;
  sphere.subdivisions_.Set(0);
  const Mesh& mesh = *sphere.GetMesh();
  ASSERT_EQ(mesh.GetPositions().size() / 3, 8u);
  ASSERT_EQ(mesh.GetTriangles().size(), 36u);
  // At index 0 the eight cube corners make 12 triangles; the last four (indices 24 onward) are the
  // top and bottom caps.
  EXPECT_EQ(Triangle(mesh, 0), (std::vector<uint32_t>{4, 0, 5}));
  EXPECT_EQ(Triangle(mesh, 1), (std::vector<uint32_t>{0, 1, 5}));
  const std::vector<uint32_t> caps(mesh.GetTriangles().begin() + 24, mesh.GetTriangles().end());
  EXPECT_EQ(caps, (std::vector<uint32_t>{7, 4, 6, 4, 5, 6, 0, 3, 1, 3, 2, 1}));
  // The first vertex comes from the grid point (-0.5, -0.5, 0.5).
  const glm::vec3 first = Vec3At(mesh.GetNormals(), 0);
  // Normalising (-0.5, -0.5, 0.5) gives 1/√3 ≈ 0.577 in each component.
  EXPECT_NEAR(first.x, -0.57735026f, 1e-6f);
  EXPECT_NEAR(first.y, -0.57735026f, 1e-6f);
  EXPECT_NEAR(first.z, 0.57735026f, 1e-6f);
}

TEST(SphereTest, SubdivisionOneHasTheFaceCentresLast) {
  Sphere sphere;
  sphere.subdivisions_.Set(1);
  const Mesh& mesh = *sphere.GetMesh();
  // With n = 3: 6 × 9 - 36 + 8 = 26 vertices, and 36 × 4 = 144 indices.
  ASSERT_EQ(mesh.GetPositions().size() / 3, 26u);
  EXPECT_EQ(mesh.GetTriangles().size(), 144u);
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 24), glm::vec3(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(Vec3At(mesh.GetPositions(), 25), glm::vec3(0.0f, -0.5f, 0.0f));
}

TEST(SphereTest, DefaultCounts) {
  Sphere sphere;
  // The default roundness is 0.5, and the default index is 4.
  EXPECT_EQ(sphere.roundness_.Get(), 0.5);
  EXPECT_EQ(sphere.GetMesh()->GetPositions().size() / 3, 1538u);
  EXPECT_EQ(sphere.GetMesh()->GetTriangles().size(), 9216u);
}

TEST(SphereTest, FullRoundnessPutsEveryVertexOnTheSphere) {
  Sphere sphere;
  const Mesh& mesh = *sphere.GetMesh();
  for (uint32_t v = 0; v < mesh.GetPositions().size() / 3; ++v) {
    const glm::vec3 position = Vec3At(mesh.GetPositions(), v);
    const glm::vec3 normal = Vec3At(mesh.GetNormals(), v);
    ASSERT_NEAR(glm::length(position), 0.5f, 1e-6f) << v;
    // Each position must equal 0.5 times its normal, so the normals point straight out from the
    // centre.
    ASSERT_NEAR(glm::length(position - 0.5f * normal), 0.0f, 1e-6f) << v;
  }
}

TEST(SphereTest, ZeroRoundnessIsTheCubeWithSmoothEdges) {
  Sphere sphere;
  sphere.subdivisions_.Set(1);
  sphere.roundness_.Set(0.0);
  const Mesh& mesh = *sphere.GetMesh();
  // With zero roundness, the top face centre keeps the flat +y normal at y = 0.5.
  EXPECT_EQ(Vec3At(mesh.GetNormals(), 24), glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::vec3 top = Vec3At(mesh.GetPositions(), 24);
  EXPECT_NEAR(top.y, 0.5f, 1e-6f);
  // Vertex 10 is the middle row's point on the cube edge (0.5, 0, 0.5).
  const glm::vec3 edge = Vec3At(mesh.GetNormals(), 10);
  // The edge normal bisects the two faces that meet there, giving √½ in x and z.
  EXPECT_NEAR(edge.x, 0.70710677f, 1e-6f);
  EXPECT_NEAR(edge.y, 0.0f, 1e-6f);
  EXPECT_NEAR(edge.z, 0.70710677f, 1e-6f);
  const glm::vec3 edge_position = Vec3At(mesh.GetPositions(), 10);
  EXPECT_NEAR(edge_position.x, 0.5f, 1e-4f);
  EXPECT_NEAR(edge_position.z, 0.5f, 1e-4f);
}

// Every subdivision with every roundness of the slider's range, and with values past its ends
// that the property stores unchanged (an animation curve overshooting, a scene file): finite
// vertices, closed, and inside the range every triangle faces away from the centre.
TEST(SphereTest, EveryRoundnessBuildsAFiniteClosedSurface) {
  struct RoundnessCase {
    double roundness;
    bool in_range;
  };
  const RoundnessCase cases[] = {{0.0, true},   {1e-9, true}, {0.01, true}, {0.25, true},
                                 {0.5, true},   {-0.2, false}, {0.7, false}, {1.0, false},
                                 {25.0, false}};
  Sphere sphere;
  for (int index = 0; index <= 5; ++index) {
    sphere.subdivisions_.Set(index);
    for (const RoundnessCase& c : cases) {
      SCOPED_TRACE("Subdivisions " + std::to_string(index) + ", Roundness " +
                   ::testing::PrintToString(c.roundness));
      sphere.roundness_.Set(c.roundness);
      const Mesh& mesh = *sphere.GetMesh();
      ExpectWellFormed(mesh);
      // Values past the slider's range are checked only for finite, well-formed arrays.
      if (!c.in_range) continue;
      const WindingReport winding = CheckWinding(mesh);
      EXPECT_EQ(winding.disagreeing, 0u);
      EXPECT_EQ(winding.degenerate, 0u);
      std::size_t facing_in = 0;
      for (std::size_t t = 0; t < mesh.GetTriangles().size() / 3; ++t) {
        const auto tri = Triangle(mesh, t);
        const glm::vec3 a = Vec3At(mesh.GetPositions(), tri[0]);
        const glm::vec3 b = Vec3At(mesh.GetPositions(), tri[1]);
        const glm::vec3 cc = Vec3At(mesh.GetPositions(), tri[2]);
        // A triangle faces inward when its face normal has a non-positive dot with a + b + c,
        // which is three times its centroid, measured from the origin.
        facing_in += glm::dot(glm::cross(b - a, cc - a), a + b + cc) <= 0.0f;
      }
      EXPECT_EQ(facing_in, 0u);
      // Closedness is checked only at indices 0 to 3.
      if (index <= 3) {
        EXPECT_EQ(CountOpenEdges(mesh), 0u);
      }
    }
  }
}

TEST(SphereTest, TextureCoordinatesStayInTheUnitSquare) {
  Sphere sphere;
  sphere.subdivisions_.Set(5);
  for (double roundness : {0.0, 0.5}) {
    sphere.roundness_.Set(roundness);
    std::size_t outside = 0;
    // The negated test also counts NaN as outside.
    for (float value : sphere.GetMesh()->GetUVs()) outside += !(value >= 0.0f && value <= 1.0f);
    EXPECT_EQ(outside, 0u) << roundness;
  }
}

TEST(SphereTest, RoundnessChangeRebuildsSilently) {
  Sphere sphere;
  ValueRecorder<Mesh*> mesh_notices;
  sphere.mesh_property_.value_changed_.Add(&mesh_notices, &ValueRecorder<Mesh*>::On);
  const Mesh* before = sphere.GetMesh();
  sphere.roundness_.Set(0.2);
  // Changing roundness replaces the mesh without sending a notice.
  EXPECT_NE(sphere.GetMesh(), before);
  EXPECT_TRUE(mesh_notices.values.empty());
  std::unique_ptr<Component> copy(sphere.DuplicateComponent());
  EXPECT_EQ(static_cast<Sphere*>(copy.get())->roundness_.Get(), 0.2);
  // The duplicate copies the roundness and rebuilds the same positions from it.
  EXPECT_EQ(static_cast<Sphere*>(copy.get())->GetMesh()->GetPositions(),
            sphere.GetMesh()->GetPositions());
}
