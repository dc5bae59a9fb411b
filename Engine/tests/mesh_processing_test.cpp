/*
 * Checks MeshProcessing::FilterMesh. The tests' numbers show it writing each vertex as (P + w *
 * mean of its distinct neighbours) / (1 + w), with the mean taken as zero for a vertex in no
 * triangle. Normals are recomputed as normalised sums of the adjacent face normals, UVs and
 * triangles are copied, and output colours are left alone. A flat grid built from grid_mesh.h and
 * a two-triangle bent strip feed the tests. They cover weights of zero, positive and negative,
 * in-place versus separate output, isolated vertices and malformed arrays.
 */
#include "mesh_processing.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "grid_mesh.h"
#include "resource/mesh.h"

// Reads vertex i from a flat xyz array without a bounds check, so i must be below size / 3.
static glm::vec3 At(const std::vector<float>& v, size_t i) {
  return {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
}

// A flat size x size grid of unit cells in the plane z = height, with texture coordinates, so an
// interior vertex has six neighbours placed symmetrically around it.
static void Grid(Mesh& mesh, uint32_t size, float height) {
  // The lambda ignores the grid coordinates, so every point gets the same z.
  mesh.SetPositions(GridPositions(size, [height](uint32_t, uint32_t) { return height; }));
  mesh.SetUVs(GridUVs(size));
  mesh.SetTriangles(GridTriangles(size));
}

// A bent strip: two triangles of different size meeting at an angle along the edge 1-2.
static void Bent(Mesh& mesh) {
  // Triangle 0 is the unit right triangle at the origin; vertex 3 lifts triangle 1 out of that
  // plane across the shared edge 1-2.
  mesh.SetPositions({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 3});
  mesh.SetTriangles({0, 1, 2, 1, 3, 2});
}

TEST(MeshProcessingTest, WeightZeroKeepsPositionsAndGivesNormalisedFaceNormalSums) {
  Mesh in("in", MeshType::Triangles);
  Bent(in);
  Mesh out("out", MeshType::Triangles);
  MeshProcessing::FilterMesh(in, out, 0.0);
  EXPECT_EQ(out.GetPositions(), in.GetPositions());

  const std::vector<float>& p = in.GetPositions();
  // Face normals stay unnormalised, so the larger triangle weighs more where faces meet; vertices
  // 1 and 2 lie in both faces and expect normalize(f0 + f1).
  const glm::vec3 f0 = glm::cross(At(p, 1) - At(p, 0), At(p, 2) - At(p, 0));
  const glm::vec3 f1 = glm::cross(At(p, 3) - At(p, 1), At(p, 2) - At(p, 1));
  const glm::vec3 expected[4] = {glm::normalize(f0), glm::normalize(f0 + f1),
                                 glm::normalize(f0 + f1), glm::normalize(f1)};
  // 12 floats are 4 vertices times xyz.
  ASSERT_EQ(out.GetNormals().size(), 12u);
  for (size_t i = 0; i < 4; ++i)
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(At(out.GetNormals(), i)[a], expected[i][a], 1e-6f) << "vertex " << i;
}

TEST(MeshProcessingTest, MovesEachVertexTowardsTheMeanOfItsNeighbours) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions({0, 0, 0, 3, 0, 0, 0, 3, 0});
  mesh.SetTriangles({0, 1, 2});
  MeshProcessing::FilterMesh(mesh, mesh, 1.0);
  // (P + mean of the other two) / 2.
  const float expected[9] = {0.75f, 0.75f, 0, 1.5f, 0.75f, 0, 0.75f, 1.5f, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(mesh.GetPositions()[i], expected[i], 1e-6f) << i;
}

TEST(MeshProcessingTest, SharedEdgesCountOnce) {
  // Vertex 0 lies in both triangles and has the three distinct neighbours 1, 2, 3.
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions({0, 0, 0, 3, 0, 0, 0, 3, 0, -3, -3, 0});
  // The last triple repeats the first, so edges 0-1 and 0-2 occur several times, yet vertex 0 must
  // average only its three distinct neighbours; weighting duplicates would shift the mean away
  // from zero.
  mesh.SetTriangles({0, 1, 2, 0, 2, 3, 0, 3, 1, 0, 1, 2});
  MeshProcessing::FilterMesh(mesh, mesh, 3.0);
  // (0 + 3 * mean(1, 2, 3)) / 4 = mean(1, 2, 3) * 3 / 4 = (0, 0, 0).
  EXPECT_NEAR(At(mesh.GetPositions(), 0).x, 0.0f, 1e-6f);
  EXPECT_NEAR(At(mesh.GetPositions(), 0).y, 0.0f, 1e-6f);
}

TEST(MeshProcessingTest, FlatGridKeepsItsPlaneAndPullsItsBorderInwards) {
  const uint32_t size = 5;
  Mesh in("grid", MeshType::Triangles);
  Grid(in, size, 2.0f);
  Mesh out("out", MeshType::Triangles);
  MeshProcessing::FilterMesh(in, out, 0.5);
  const std::vector<float>& p = out.GetPositions();
  ASSERT_EQ(p.size(), in.GetPositions().size());
  // For size 5 the centre is at (2, 2).
  const float centre = (size - 1) / 2.0f;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const glm::vec3 before = At(in.GetPositions(), y * size + x);
      const glm::vec3 after = At(p, y * size + x);
      EXPECT_NEAR(after.z, 2.0f, 1e-5f);
      // Each interior vertex already sits at its neighbours' mean, so (P + 0.5 P) / 1.5 = P; a
      // border vertex has neighbours only on the inner side, so its mean lies nearer the centre.
      const bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      if (border) {
        EXPECT_LT(glm::length(glm::vec2(after) - glm::vec2(centre)),
                  glm::length(glm::vec2(before) - glm::vec2(centre)))
            << x << "," << y;
      } else {
        EXPECT_NEAR(after.x, before.x, 1e-5f);
        EXPECT_NEAR(after.y, before.y, 1e-5f);
      }
      const glm::vec3 normal = At(out.GetNormals(), y * size + x);
      EXPECT_NEAR(normal.z, 1.0f, 1e-5f);
    }
}

TEST(MeshProcessingTest, FilteringInPlaceEqualsFilteringIntoAnotherMesh) {
  Mesh in("grid", MeshType::Triangles);
  Grid(in, 4, 0.0f);
  // Lift one vertex so that smoothing has something to do.
  std::vector<float> p = in.GetPositions();
  // Index 3 * 5 + 2 is the z of vertex 5, the interior point (1,1) of the 4 x 4 grid.
  p[3 * 5 + 2] = 1.5f;
  in.SetPositions(p);

  Mesh first("first", MeshType::Triangles);
  Mesh second("second", MeshType::Triangles);
  MeshProcessing::FilterMesh(in, first, 0.5);
  MeshProcessing::FilterMesh(first, second, 0.5);

  Mesh twice("twice", MeshType::Triangles);
  twice.SetPositions(in.GetPositions());
  twice.SetUVs(in.GetUVs());
  twice.SetTriangles(in.GetTriangles());
  MeshProcessing::FilterMesh(twice, twice, 0.5);
  MeshProcessing::FilterMesh(twice, twice, 0.5);

  // Exact equality requires in-place filtering to read every old position before it overwrites
  // any.
  EXPECT_EQ(twice.GetPositions(), second.GetPositions());
  EXPECT_EQ(twice.GetNormals(), second.GetNormals());
  EXPECT_EQ(twice.GetUVs(), in.GetUVs());
  EXPECT_EQ(twice.GetTriangles(), in.GetTriangles());
  // The first pass changed positions, so the comparisons above are not trivially equal.
  EXPECT_NE(first.GetPositions(), in.GetPositions());
}

TEST(MeshProcessingTest, CopiesUvsAndTrianglesAndLeavesTheOutputColoursAlone) {
  Mesh in("in", MeshType::Triangles);
  Grid(in, 3, 0.0f);
  // 27 floats cover the 9 vertices of a 3 x 3 grid.
  in.SetColors(std::vector<float>(27, 0.5f));
  Mesh out("out", MeshType::Triangles);
  out.SetColors({1, 2, 3});
  const uint64_t version = out.GetVersion();
  MeshProcessing::FilterMesh(in, out, 0.25);
  EXPECT_EQ(out.GetUVs(), in.GetUVs());
  EXPECT_EQ(out.GetTriangles(), in.GetTriangles());
  EXPECT_EQ(out.GetColors(), (std::vector<float>{1, 2, 3}));
  // The version must rise after filtering even though the colours are unchanged.
  EXPECT_GT(out.GetVersion(), version);  // GPU copies of the output rebuild
}

TEST(MeshProcessingTest, VerticesWithoutTrianglesAreScaledAndGetZeroNormals) {
  Mesh mesh("cloud", MeshType::Triangles);
  mesh.SetPositions({2, 4, 6, -1, 0, 1});
  MeshProcessing::FilterMesh(mesh, mesh, 1.0);
  // With no neighbours and w = 1, (P + 0) / 2 halves each vertex: (2,4,6) becomes (1,2,3).
  EXPECT_EQ(mesh.GetPositions(), (std::vector<float>{1, 2, 3, -0.5f, 0, 0.5f}));
  EXPECT_EQ(mesh.GetNormals(), std::vector<float>(6, 0.0f));
  EXPECT_TRUE(mesh.GetTriangles().empty());
}

TEST(MeshProcessingTest, NegativeWeightSharpens) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions({0, 0, 0, 3, 0, 0, 0, 3, 0});
  mesh.SetTriangles({0, 1, 2});
  MeshProcessing::FilterMesh(mesh, mesh, -0.5);
  // (P - 0.5 * mean) / 0.5 = 2P - mean: vertex 0 moves away from the others.
  EXPECT_NEAR(At(mesh.GetPositions(), 0).x, -1.5f, 1e-6f);
  EXPECT_NEAR(At(mesh.GetPositions(), 0).y, -1.5f, 1e-6f);
}

TEST(MeshProcessingTest, BrokenTriangleListIsNotReadOutsideTheArrays) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions({0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 7});  // a trailing partial vertex
  mesh.SetTriangles({0, 1, 2, 0, 1, 99, 1, 2});          // an index out of range, a partial triple
  MeshProcessing::FilterMesh(mesh, mesh, 0.0);
  // The two trailing floats are dropped, leaving three whole vertices for positions and normals.
  ASSERT_EQ(mesh.GetPositions().size(), 9u);
  ASSERT_EQ(mesh.GetNormals().size(), 9u);
  // Only the valid triple 0,1,2 adds to the normals, so all three vertices get +z; the triple with
  // 99 and the trailing pair are skipped.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(At(mesh.GetNormals(), i).z, 1.0f, 1e-6f);
  // The triangle list is copied through unchanged, broken entries included.
  EXPECT_EQ(mesh.GetTriangles(), (std::vector<uint32_t>{0, 1, 2, 0, 1, 99, 1, 2}));
}
