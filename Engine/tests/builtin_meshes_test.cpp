/*
 * Builds each built-in mesh into an empty triangle Mesh and checks the result. A parameterised
 * suite runs the same array-size, winding and closedness checks over the cube, pyramid and banana.
 * Each of these is described by a Shape holding its builder and expected counts. Three plain tests
 * then pin data specific to one shape. Position and Normal read vertex i out of the flat float
 * arrays the mesh exposes, three floats per vertex, and every check goes through them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "resource/builtin_meshes.h"
#include "resource/mesh.h"

namespace {

// Vertex i occupies floats 3i to 3i+2, so vertex 2 is read from indices 6, 7 and 8; nothing checks
// bounds, so i must be below the vertex count.
glm::vec3 Position(const Mesh& mesh, uint32_t i) {
  const auto& p = mesh.GetPositions();
  return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

glm::vec3 Normal(const Mesh& mesh, uint32_t i) {
  const auto& n = mesh.GetNormals();
  return {n[3 * i], n[3 * i + 1], n[3 * i + 2]};
}

// One parameter row: name also becomes the generated test-name suffix, and has_colors_and_uvs says
// whether the colour and UV arrays are filled or must stay empty.
struct Shape {
  const char* name;
  std::function<void(Mesh&)> build;
  size_t vertices;
  size_t indices;
  bool has_colors_and_uvs;
};

class BuiltinMeshTest : public ::testing::TestWithParam<Shape> {};

TEST_P(BuiltinMeshTest, CountsAndArrays) {
  const Shape& shape = GetParam();
  Mesh mesh(shape.name, MeshType::Triangles);
  shape.build(mesh);
  // Positions, normals and colours hold three floats per vertex and UVs two, so the cube's 24
  // vertices give 72, 72, 72 and 48 floats.
  EXPECT_EQ(mesh.GetPositions().size(), 3 * shape.vertices);
  EXPECT_EQ(mesh.GetNormals().size(), 3 * shape.vertices);
  EXPECT_EQ(mesh.GetTriangles().size(), shape.indices);
  EXPECT_EQ(mesh.GetColors().size(), shape.has_colors_and_uvs ? 3 * shape.vertices : 0u);
  EXPECT_EQ(mesh.GetUVs().size(), shape.has_colors_and_uvs ? 2 * shape.vertices : 0u);
  // Every index must name an existing vertex, which also keeps the later Position and Normal
  // lookups in range.
  for (uint32_t index : mesh.GetTriangles()) EXPECT_LT(index, shape.vertices);
}

// Every triangle turns outwards: its face normal agrees with its vertices'
// normals, and the enclosed volume is positive.
TEST_P(BuiltinMeshTest, WoundCounterClockwiseFromOutside) {
  const Shape& shape = GetParam();
  Mesh mesh(shape.name, MeshType::Triangles);
  shape.build(mesh);
  const auto& tris = mesh.GetTriangles();
  double volume = 0.0;
  for (size_t t = 0; t < tris.size(); t += 3) {
    const glm::vec3 a = Position(mesh, tris[t]), b = Position(mesh, tris[t + 1]),
                    c = Position(mesh, tris[t + 2]);
    // Unnormalised face normal; only its sign against the vertex normals matters, and its length
    // is used just to reject zero-area triangles.
    const glm::vec3 face = glm::cross(b - a, c - a);
    ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
    for (int k = 0; k < 3; ++k) {
      EXPECT_GT(glm::dot(face, Normal(mesh, tris[t + k])), 0.0f) << "triangle " << t / 3;
    }
    // Signed volume of the tetrahedron from the origin to the triangle; summed over a closed mesh
    // it gives the enclosed volume for any origin, and it is positive only when faces wind
    // counter-clockwise seen from outside.
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  EXPECT_GT(volume, 0.0);
}

// With coincident vertices welded, every edge is shared by exactly two
// triangles, running once in each direction.
TEST_P(BuiltinMeshTest, IsClosed) {
  const Shape& shape = GetParam();
  Mesh mesh(shape.name, MeshType::Triangles);
  shape.build(mesh);
  using Key = std::tuple<long, long, long>;
  // Scales by 1e4 and rounds, so the separate copies a corner gets for each face weld to one key:
  // a coordinate of 0.5 becomes 5000 in every copy.
  auto key = [&](uint32_t i) {
    const glm::vec3 p = Position(mesh, i) * 1e4f;
    return Key(std::lround(p.x), std::lround(p.y), std::lround(p.z));
  };
  std::map<std::pair<Key, Key>, int> directed;
  const auto& tris = mesh.GetTriangles();
  for (size_t t = 0; t < tris.size(); t += 3) {
    for (int k = 0; k < 3; ++k) ++directed[{key(tris[t + k]), key(tris[t + (k + 1) % 3])}];
  }
  // A directed edge counted twice means two triangles run the same way along it; a missing reverse
  // means a hole or open boundary.
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1);
    auto reverse = directed.find({edge.second, edge.first});
    EXPECT_TRUE(reverse != directed.end() && reverse->second == 1);
  }
}

// Index counts are three per triangle: the cube's 36 is six faces of two triangles, the pyramid's
// 18 is six triangles, the banana's 864 is 288.
INSTANTIATE_TEST_SUITE_P(Library, BuiltinMeshTest,
                         ::testing::Values(Shape{"Cube", BuiltinMeshes::BuildCube, 24, 36, true},
                                           Shape{"Pyramid", BuiltinMeshes::BuildPyramid, 16, 18, true},
                                           Shape{"Banana", BuiltinMeshes::BuildBanana, 146, 864, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltinMeshes, CubeFacesCarryTheirUvsAndColours) {
  Mesh cube("Cube", MeshType::Triangles);
  BuiltinMeshes::BuildCube(cube);
  // Each face owns four consecutive vertices, eight UV floats per face, and every face lists its
  // corners in the same order.
  const std::vector<float> face_uvs = {0, 0, 0, 1, 1, 0, 1, 1};
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(std::vector<float>(cube.GetUVs().begin() + 8 * face, cube.GetUVs().begin() + 8 * face + 8),
              face_uvs);
  }
  // +z face is yellow, its first triangle (1, 0, 2) + 4.
  EXPECT_EQ(std::vector<float>(cube.GetColors().begin() + 12, cube.GetColors().begin() + 15),
            (std::vector<float>{1, 1, 0}));
  EXPECT_EQ(std::vector<uint32_t>(cube.GetTriangles().begin() + 6, cube.GetTriangles().begin() + 9),
            (std::vector<uint32_t>{5, 4, 6}));
}

TEST(BuiltinMeshes, PyramidKeepsItsStoredSideNormals) {
  Mesh pyramid("Pyramid", MeshType::Triangles);
  BuiltinMeshes::BuildPyramid(pyramid);
  // Exact equality shows the side normals are kept as stored, not normalised, unlike the banana's
  // unit normals checked below.
  EXPECT_EQ(Normal(pyramid, 4), glm::vec3(-1, 0.5f, 0));
  EXPECT_EQ(Normal(pyramid, 13), glm::vec3(0, 0.5f, -1));
  EXPECT_EQ(Position(pyramid, 15), glm::vec3(0, 0.5f, 0));
}

TEST(BuiltinMeshes, BananaFillsItsBoxWithUnitNormals) {
  Mesh banana("Banana", MeshType::Triangles);
  BuiltinMeshes::BuildBanana(banana);
  // Bounds start far outside any coordinate so the first vertex sets both lo and hi.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (uint32_t i = 0; i < 146; ++i) {
    lo = glm::min(lo, Position(banana, i));
    hi = glm::max(hi, Position(banana, i));
    EXPECT_NEAR(glm::length(Normal(banana, i)), 1.0f, 1e-5f);
  }
  const glm::vec3 want_lo(-0.445f, -0.109f, -0.313f), want_hi(0.443f, 0.109f, 0.249f);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], want_lo[k], 1e-5f);
    EXPECT_NEAR(hi[k], want_hi[k], 1e-5f);
  }
}

}  // namespace
