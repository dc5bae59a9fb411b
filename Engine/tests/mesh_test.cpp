/*
 * Checks Mesh's content rules: a new mesh is empty at version 0, and every content change advances
 * the version by exactly one unless a source has been set. Append puts another mesh's vertices
 * after its own and offsets that mesh's triangle indices by the vertex count already present. It
 * transforms positions as points and normals as directions without renormalising, zero-pads uvs
 * and colours when only one side has them, cuts arrays to whole vertices and leaves normals
 * unpadded. Fill builds the triangle-fan meshes most tests start from.
 */
#include "resource/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A mesh of `vertices` vertices at (i, 0, 0) with normals (0, 1, 0), and optionally uvs and
// colours that encode the vertex index, in a triangle fan.
static void Fill(Mesh& mesh, uint32_t vertices, bool uvs, bool colors, bool normals = true) {
  // Vertex i gets position (i, 0, 0), uv (i + 0.5, 0.25) and colour (0.1, 0.2, i), so the u
  // coordinate and the blue channel identify a vertex after an Append has moved it.
  std::vector<float> p, n, t, c;
  std::vector<uint32_t> tri;
  for (uint32_t i = 0; i < vertices; ++i) {
    p.insert(p.end(), {float(i), 0.0f, 0.0f});
    n.insert(n.end(), {0.0f, 1.0f, 0.0f});
    t.insert(t.end(), {float(i) + 0.5f, 0.25f});
    c.insert(c.end(), {0.1f, 0.2f, float(i)});
  }
  // Fan triangles (0, i, i + 1): 3 vertices give {0, 1, 2}, 4 give {0, 1, 2, 0, 2, 3}, and 0 to 2
  // vertices give none; the bound i + 1 < vertices avoids the unsigned wrap that vertices - 1
  // would hit at 0.
  for (uint32_t i = 1; i + 1 < vertices; ++i) tri.insert(tri.end(), {0, i, i + 1});
  mesh.SetPositions(p);
  mesh.SetTriangles(tri);
  if (normals) mesh.SetNormals(n);
  if (uvs) mesh.SetUVs(t);
  if (colors) mesh.SetColors(c);
}

TEST(MeshTest, StartsEmptyAtVersionZero) {
  Mesh mesh("m", MeshType::Triangles);
  EXPECT_EQ(mesh.GetVersion(), 0u);
  EXPECT_EQ(mesh.GetSource(), nullptr);
  EXPECT_TRUE(mesh.GetPositions().empty());
  EXPECT_TRUE(mesh.GetColors().empty());
  EXPECT_TRUE(mesh.GetUVs().empty());
  EXPECT_TRUE(mesh.GetNormals().empty());
  EXPECT_TRUE(mesh.GetTriangles().empty());
}

// Every content change, by name, for the version rules.
struct MeshChange {
  const char* name;
  std::function<void(Mesh&)> apply;
};

class MeshVersionTest : public testing::TestWithParam<MeshChange> {};

// Measured from the version Fill left, so only the one change in the parameter counts;
// SetSameValueAgain and AppendEmpty show the version moves even when the content ends up equal or
// nothing is added.
TEST_P(MeshVersionTest, AssetAdvancesByExactlyOne) {
  Mesh mesh("m", MeshType::Triangles);
  Fill(mesh, 3, true, true);
  const uint64_t before = mesh.GetVersion();
  GetParam().apply(mesh);
  EXPECT_EQ(mesh.GetVersion(), before + 1);
}

// Fill runs before SetSource and SetVersion(41) after it, so any counted change would leave the
// copy above 41; the source mesh is not advanced in its place either.
TEST_P(MeshVersionTest, CopyWithSourceKeepsItsVersion) {
  Mesh original("original", MeshType::Triangles);
  Mesh copy("copy", MeshType::Triangles);
  Fill(copy, 3, true, true);
  copy.SetSource(&original);
  copy.SetVersion(41);
  GetParam().apply(copy);
  EXPECT_EQ(copy.GetVersion(), 41u);
  EXPECT_EQ(original.GetVersion(), 0u);
}

// The changes need not leave a consistent mesh: SetPositions({1, 2, 3}) keeps one vertex while the
// triangles still name three, since only the version is checked.
static const MeshChange kMeshChanges[] = {
    {"SetPositions",
     [](Mesh& m) {
       m.SetPositions({1, 2, 3});
     }},
    {"SetColors",
     [](Mesh& m) {
       m.SetColors({1, 0, 0});
     }},
    {"SetUVs",
     [](Mesh& m) {
       m.SetUVs({0, 1});
     }},
    {"SetNormals",
     [](Mesh& m) {
       m.SetNormals({0, 0, 1});
     }},
    {"SetTriangles",
     [](Mesh& m) {
       m.SetTriangles({0, 1, 2});
     }},
    {"SetSameValueAgain", [](Mesh& m) { m.SetPositions(std::vector<float>(m.GetPositions())); }},
    {"AppendNonEmpty",
     [](Mesh& m) {
       Mesh other("o", MeshType::Triangles);
       Fill(other, 4, true, true);
       m.Append(other, glm::mat4(1.0f));
     }},
    {"AppendEmpty", [](Mesh& m) { m.Append(Mesh("e", MeshType::Triangles), glm::mat4(1.0f)); }},
    {"AppendItself", [](Mesh& m) { m.Append(m, glm::mat4(1.0f)); }},
};

// Names each instance after its change; googletest accepts only letters, digits and underscores
// there, so new entries must keep to those.
INSTANTIATE_TEST_SUITE_P(Changes, MeshVersionTest, testing::ValuesIn(kMeshChanges),
                         [](const testing::TestParamInfo<MeshChange>& info) {
                           return std::string(info.param.name);
                         });

// Shaft has 24 vertices and 22 fan triangles, head 16 and 14; after both Appends the result holds
// 40 vertices. The first Append adds to an empty mesh, so its indices are offset by 0 and match
// the shaft's exactly.
TEST(MeshTest, AppendAccumulatesCountsAndOffsetsIndices) {
  Mesh result("arrow", MeshType::Triangles);
  Mesh shaft("shaft", MeshType::Triangles);
  Fill(shaft, 24, true, true);
  Mesh head("head", MeshType::Triangles);
  Fill(head, 16, true, true);

  result.Append(shaft, glm::mat4(1.0f));
  EXPECT_EQ(result.GetPositions().size(), 24u * 3);
  EXPECT_EQ(result.GetUVs().size(), 48u);
  EXPECT_EQ(result.GetColors().size(), 72u);
  EXPECT_EQ(result.GetTriangles(), shaft.GetTriangles());

  result.Append(head, glm::mat4(1.0f));
  EXPECT_EQ(result.GetPositions().size(), 40u * 3);
  EXPECT_EQ(result.GetUVs().size(), 80u);
  EXPECT_EQ(result.GetColors().size(), 120u);
  EXPECT_EQ(result.GetNormals().size(), 120u);
  const std::vector<uint32_t>& all = result.GetTriangles();
  const std::vector<uint32_t>& own = head.GetTriangles();
  ASSERT_EQ(all.size(), shaft.GetTriangles().size() + own.size());
  // Each head index is shifted by the 24 vertices the shaft put first: head triangle {0, 1, 2}
  // becomes {24, 25, 26}.
  for (size_t i = 0; i < own.size(); ++i)
    EXPECT_EQ(all[shaft.GetTriangles().size() + i], own[i] + 24) << "index " << i;
  // The appended uvs and colours follow the first mesh's, unchanged.
  EXPECT_FLOAT_EQ(result.GetUVs()[48], 0.5f);
  // Index 72 + 2 is the blue of head vertex 0 and index 119 the blue of head vertex 15, the last
  // of 40 vertices times 3.
  EXPECT_FLOAT_EQ(result.GetColors()[72 + 2], 0.0f);
  EXPECT_FLOAT_EQ(result.GetColors()[119], 15.0f);
}

TEST(MeshTest, AppendLeavesTheOtherMeshUnchanged) {
  Mesh result("r", MeshType::Triangles);
  Fill(result, 3, false, false);
  Mesh other("o", MeshType::Triangles);
  Fill(other, 4, true, true);
  const std::vector<float> positions = other.GetPositions();
  const std::vector<uint32_t> triangles = other.GetTriangles();
  const uint64_t version = other.GetVersion();
  result.Append(other, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
  EXPECT_EQ(other.GetPositions(), positions);
  EXPECT_EQ(other.GetTriangles(), triangles);
  EXPECT_EQ(other.GetVersion(), version);
}

// With m = translate(10, 20, 30) * scale(2, 3, 4), the position (1, 2, 3) scales to (2, 6, 12) and
// moves to (12, 26, 42), while the normal (0, 1, 0) is multiplied as a direction (w = 0) to (0, 3,
// 0).
TEST(MeshTest, AppendTransformsPositionsAsPointsAndNormalsAsDirections) {
  Mesh other("o", MeshType::Triangles);
  other.SetPositions({1, 2, 3});
  other.SetNormals({0, 1, 0});
  const glm::mat4 m =
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 30)), glm::vec3(2, 3, 4));
  Mesh result("r", MeshType::Triangles);
  result.Append(other, m);
  EXPECT_EQ(result.GetPositions(), (std::vector<float>{12, 26, 42}));
  EXPECT_EQ(result.GetNormals(), (std::vector<float>{0, 3, 0}));  // no translation, no unit length
}

// s is 1/sqrt(3), so (s, s, s) has unit length; each component is just multiplied by the scale,
// leaving a normal of length about 0.16, and (1, 0, 0) becomes (0.01, 0, 0).
TEST(MeshTest, AppendScalesNormalsWithoutRenormalising) {
  Mesh other("o", MeshType::Triangles);
  const float s = 0.57735026f;  // each component of a unit diagonal
  other.SetPositions({0, 0, 0, 1, 0, 0});
  other.SetNormals({s, s, s, 1, 0, 0});
  Mesh result("r", MeshType::Triangles);
  result.Append(other, glm::scale(glm::mat4(1.0f), glm::vec3(0.01f, 0.28f, 0.01f)));
  const std::vector<float>& n = result.GetNormals();
  ASSERT_EQ(n.size(), 6u);
  EXPECT_FLOAT_EQ(n[0], s * 0.01f);
  EXPECT_FLOAT_EQ(n[1], s * 0.28f);
  EXPECT_FLOAT_EQ(n[2], s * 0.01f);
  EXPECT_FLOAT_EQ(n[3], 0.01f);
  EXPECT_FLOAT_EQ(n[4], 0.0f);
  EXPECT_FLOAT_EQ(n[5], 0.0f);
}

// Which of the two meshes carry uvs and colours, and what the result must hold.
struct FillCase {
  const char* name;
  bool own_attributes;
  bool other_attributes;
  std::vector<float> uvs;  // expected, with 2 vertices of its own and 1 appended
  std::vector<float> colors;
};

class MeshFillTest : public testing::TestWithParam<FillCase> {};

// Uvs and colours are switched together per mesh; a side that lacks them is filled with zeros for
// its own vertices, and when both lack them the arrays stay empty rather than zero-filled.
TEST_P(MeshFillTest, UvsAndColoursCoverEveryVertexOrStayEmpty) {
  const FillCase& c = GetParam();
  Mesh result("r", MeshType::Triangles);
  Fill(result, 2, c.own_attributes, c.own_attributes);
  Mesh other("o", MeshType::Triangles);
  Fill(other, 1, c.other_attributes, c.other_attributes);
  result.Append(other, glm::mat4(1.0f));
  EXPECT_EQ(result.GetUVs(), c.uvs);
  EXPECT_EQ(result.GetColors(), c.colors);
}

// BothHave traces Fill's encoding: own vertices 0 and 1 give uvs (0.5, 0.25), (1.5, 0.25) and
// blues 0, 1, and the appended vertex, index 0 in its own mesh, brings (0.5, 0.25) and blue 0.
INSTANTIATE_TEST_SUITE_P(Cases, MeshFillTest,
                         testing::Values(FillCase{"BothHave",
                                                  true,
                                                  true,
                                                  {0.5f, 0.25f, 1.5f, 0.25f, 0.5f, 0.25f},
                                                  {0.1f, 0.2f, 0, 0.1f, 0.2f, 1, 0.1f, 0.2f, 0}},
                                         FillCase{"OnlyOwn",
                                                  true,
                                                  false,
                                                  {0.5f, 0.25f, 1.5f, 0.25f, 0, 0},
                                                  {0.1f, 0.2f, 0, 0.1f, 0.2f, 1, 0, 0, 0}},
                                         FillCase{"OnlyOther",
                                                  false,
                                                  true,
                                                  {0, 0, 0, 0, 0.5f, 0.25f},
                                                  {0, 0, 0, 0, 0, 0, 0.1f, 0.2f, 0}},
                                         FillCase{"Neither", false, false, {}, {}}),
                         [](const testing::TestParamInfo<FillCase>& info) {
                           return std::string(info.param.name);
                         });

// Arrays are cut to whole vertices: the result's uvs {1, 2, 3, 4} become {1, 2} for its one
// vertex, the other's {7, 8, 9, 9, 9} become {7, 8}, and the appended vertex, lacking colours,
// gets (0, 0, 0).
TEST(MeshTest, AppendCutsArraysLongerThanTheVertexCount) {
  Mesh result("r", MeshType::Triangles);
  result.SetPositions({0, 0, 0});        // one vertex
  result.SetUVs({1, 2, 3, 4});           // two vertices' worth
  result.SetColors({1, 1, 1, 2, 2, 2});  // two vertices' worth
  Mesh other("o", MeshType::Triangles);
  other.SetPositions({5, 5, 5});
  other.SetUVs({7, 8, 9, 9, 9});  // one and a half vertices' worth
  result.Append(other, glm::mat4(1.0f));
  EXPECT_EQ(result.GetUVs(), (std::vector<float>{1, 2, 7, 8}));
  EXPECT_EQ(result.GetColors(), (std::vector<float>{1, 1, 1, 0, 0, 0}));
}

// Five vertices after the Append but normals stay at 9 floats, so unlike uvs and colours they may
// cover fewer vertices than the positions.
TEST(MeshTest, AppendDoesNotPadNormals) {
  Mesh result("r", MeshType::Triangles);
  Fill(result, 3, false, false, /*normals=*/true);
  Mesh other("o", MeshType::Triangles);
  Fill(other, 2, false, false, /*normals=*/false);
  result.Append(other, glm::mat4(1.0f));
  EXPECT_EQ(result.GetPositions().size(), 15u);
  EXPECT_EQ(result.GetNormals().size(), 9u);
}

// The appended copy is the 3 vertices as they were before the call, so sizes double to 6 vertices.
// Index 9 + 3 is x of vertex 4, the copy of vertex 1, still 1; index 9 + 5 is its z, moved from 0
// to 1; the copied triangle is offset by 3.
TEST(MeshTest, AppendingItselfDoublesTheOriginalContent) {
  Mesh mesh("m", MeshType::Triangles);
  Fill(mesh, 3, true, true);
  mesh.Append(mesh, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 1)));
  ASSERT_EQ(mesh.GetPositions().size(), 18u);
  EXPECT_FLOAT_EQ(mesh.GetPositions()[9 + 3], 1.0f);
  EXPECT_FLOAT_EQ(mesh.GetPositions()[9 + 5], 1.0f);
  EXPECT_EQ(mesh.GetUVs().size(), 12u);
  EXPECT_EQ(mesh.GetColors().size(), 18u);
  EXPECT_EQ(mesh.GetNormals().size(), 18u);
  EXPECT_EQ(mesh.GetTriangles(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
}
