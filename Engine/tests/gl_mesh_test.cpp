/*
 * Checks GLMesh, the GPU copy of a Mesh, against a live context that draws into GLDrawTest's 8 x 8
 * target. A GLMesh is built from a Mesh and refilled with SetMeshData. The tests cover which of
 * the four attribute locations it enables, what Render and Draw draw and leave bound, refusal of
 * out-of-range indices with a single logged error, reuse of GL names across uploads, and deletion
 * on destruction. Pixels are read back to tell what was drawn, and generic attribute values set
 * with glVertexAttrib3f fill in for the arrays the copy leaves disabled.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include <QOpenGLFunctions>

#include "gl_draw_test.h"
#include "logger.h"
#include "opengl/gl_mesh.h"
#include "resource/mesh.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// Alpha is 255 in every expected colour because both the clear and the fragment shader write alpha
// 1.
const Rgba kBlack = {0, 0, 0, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kGreen = {0, 255, 0, 255};

// Draws each vertex's colour attribute; the normal attribute is added so that a shader reading
// both keeps both active.
const char* kColorVertex = R"(#version 150
in vec3 position;
in vec3 normal;
in vec3 color;
out vec3 v_color;
void main() {
  v_color = color + 0.0 * normal;
  gl_Position = vec4(position, 1.0);
})";

// Forwards the normal as the colour, so a pixel shows the normal value the vertex stage received.
const std::string kNormalVertex = PassThroughVertex("vec3", "normal", "v_color");

const char* kFragment = R"(#version 150
in vec3 v_color;
out vec4 out_color;
void main() { out_color = vec4(v_color, 1.0); })";

// One triangle that covers the whole 8 x 8 target.
const std::vector<float> kCoverPositions = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
const std::vector<uint32_t> kCoverIndices = {0, 1, 2};

// A horizontal segment through the centres of pixel row 4.
const std::vector<float> kRowSegment = {-1, 0.125f, 0, 1, 0.125f, 0};

std::vector<float> Filled(std::size_t count, float value) {
  return std::vector<float>(count, value);
}

class GLMeshTest : public GLDrawTest {
 protected:
  void SetUp() override {
    GLDrawTest::SetUp();
    // Records every logged message and its priority in parallel vectors, so a test can count lines
    // and check their priority.
    Debug::Log.AttachListener("GLMeshTest", [this](std::string message, Priority priority) {
      log_.push_back(message);
      priorities_.push_back(priority);
    });
  }
  void TearDown() override {
    Debug::Log.DetachListener("GLMeshTest");
    GLDrawTest::TearDown();
  }

  // Which of the four attribute locations the copy's vertex array enables.
  std::array<bool, 4> EnabledAttributes(const GLMesh& copy) {
    std::array<bool, 4> enabled{};
    // Attribute enable state belongs to the bound vertex array, so the copy's array is bound for
    // the query and unbound afterwards.
    gl()->glBindVertexArray(copy.GetVertexArray());
    for (GLuint location = 0; location < 4; ++location) {
      GLint value = 0;
      gl()->glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
      enabled[location] = value != 0;
    }
    gl()->glBindVertexArray(0);
    return enabled;
  }

  std::vector<std::string> log_;
  std::vector<Priority> priorities_;
};

// Locations: 0 position, 1 normal, 2 color, 3 texcoord. The array lengths are in floats.
struct AttributeCase {
  const char* what;
  std::size_t positions, normals, colors, uvs;
  uint32_t vertex_count;
  std::array<bool, 4> enabled;
};

TEST_F(GLMeshTest, EnablesAnAttributeOnlyWhenItsArrayCoversEveryVertexExactly) {
  // Traced: 9 position floats make 3 vertices, so normals and colours need 9 floats and uvs need
  // 6. 10 position floats still count as 3 vertices (rounded down) but leave position disabled.
  // With no positions the count is 0, so the 9-float arrays no longer match.
  const AttributeCase cases[] = {
      {"every array complete", 9, 9, 9, 6, 3, {true, true, true, true}},
      {"positions only", 9, 0, 0, 0, 3, {true, false, false, false}},
      {"normals one vertex short", 9, 6, 9, 6, 3, {true, false, true, true}},
      {"colours one vertex too many", 9, 9, 12, 6, 3, {true, true, false, true}},
      {"uvs not whole pairs", 9, 9, 9, 5, 3, {true, true, true, false}},
      {"uvs given as triples", 9, 9, 9, 9, 3, {true, true, true, false}},
      {"positions not whole triples", 10, 9, 9, 6, 3, {false, true, true, true}},
      {"no positions at all", 0, 9, 9, 6, 0, {false, false, false, false}},
      {"nothing at all", 0, 0, 0, 0, 0, {false, false, false, false}},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh("m", MeshType::Triangles);
    mesh.SetPositions(Filled(c.positions, 0.5f));
    mesh.SetNormals(Filled(c.normals, 0.5f));
    mesh.SetColors(Filled(c.colors, 0.5f));
    mesh.SetUVs(Filled(c.uvs, 0.5f));
    GLMesh copy(mesh);
    EXPECT_EQ(copy.GetVertexCount(), c.vertex_count);
    EXPECT_EQ(EnabledAttributes(copy), c.enabled);
    // Building the copy must leave no GL error, even when arrays are rejected.
    EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(GLMeshTest, NewCopyPointsAtItsMeshAndIsNotYetVersioned) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions(kCoverPositions);
  GLMesh copy(mesh);
  // The copy keeps its mesh as its source, seen through the Cacheable base.
  EXPECT_EQ(copy.GetSource(), static_cast<Cacheable*>(&mesh));
  EXPECT_EQ(copy.GetVersion(), 0u);  // the cache stores the mesh version after building
  // The mesh reads version 1 here after one SetPositions, while the copy stays at 0.
  EXPECT_EQ(mesh.GetVersion(), 1u);
  EXPECT_EQ(copy.GetMeshType(), MeshType::Triangles);
}

// The constant attribute value stands in for a disabled array; green marks it here.
TEST_F(GLMeshTest, AppendedMeshWithPartialNormalsDrawsWithTheConstantNormal) {
  ASSERT_NE(UseProgram(kNormalVertex, kFragment), 0u);
  Mesh with_normals("a", MeshType::Triangles);
  with_normals.SetPositions(kCoverPositions);
  with_normals.SetNormals(Filled(9, 1.0f));
  with_normals.SetTriangles(kCoverIndices);
  Mesh without_normals("b", MeshType::Triangles);
  without_normals.SetPositions(kCoverPositions);
  without_normals.SetTriangles(kCoverIndices);

  Mesh joined("joined", MeshType::Triangles);
  joined.Append(with_normals, glm::mat4(1.0f));
  joined.Append(without_normals, glm::mat4(1.0f));
  // 18 position floats make 6 vertices, but only 9 normal floats (3 vertices) were appended, so
  // the normal array does not cover every vertex.
  ASSERT_EQ(joined.GetPositions().size(), 18u);
  ASSERT_EQ(joined.GetNormals().size(), 9u);  // Append pads nothing

  GLMesh copy(joined);
  // Only position is enabled, so location 1 reads the generic value set on the next line.
  EXPECT_EQ(EnabledAttributes(copy), (std::array<bool, 4>{true, false, false, false}));
  // (0, 1, 0) as the constant normal becomes the colour green for both appended triangles.
  context()->functions()->glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
  copy.Render();
  EXPECT_EQ(Pixel(4, 4), kGreen);
  // (4, 4) and (1, 6) both lie inside the covering triangle.
  EXPECT_EQ(Pixel(1, 6), kGreen);
  EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct DrawCase {
  const char* what;
  MeshType type;
  std::vector<float> positions;
  std::vector<uint32_t> indices;
  // The pixel centres of row 4 sit at y = (4.5 / 8) * 2 - 1 = 0.125, the height of kRowSegment;
  // row 1 is reached only by the covering triangle.
  bool row_4_drawn;   // pixels (1..6, 4)
  bool row_1_drawn;   // pixels (1..6, 1)
};

TEST_F(GLMeshTest, DrawsIndexedTrianglesAndUnindexedLinesOnly) {
  ASSERT_NE(UseProgram(kColorVertex, kFragment), 0u);
  // None of these meshes has colours, so location 2 stays disabled and this generic value makes
  // every drawn pixel white.
  context()->functions()->glVertexAttrib3f(2, 1.0f, 1.0f, 1.0f);  // white wherever colours are missing
  // Triangles draw only with indices and lines only without them; a mesh without positions draws
  // nothing with either type.
  const DrawCase cases[] = {
      {"indexed triangles", MeshType::Triangles, kCoverPositions, kCoverIndices, true, true},
      {"triangles without indices", MeshType::Triangles, kCoverPositions, {}, false, false},
      {"lines without indices", MeshType::Lines, kRowSegment, {}, true, false},
      {"lines with indices", MeshType::Lines, kRowSegment, {0, 1, 0}, false, false},
      {"no positions", MeshType::Triangles, {}, kCoverIndices, false, false},
      {"no positions, lines", MeshType::Lines, {}, {}, false, false},
  };
  // Render unbinds the vertex array afterwards; Draw, for runs of draws, leaves it bound.
  for (const bool keep_bound : {false, true}) {
    for (const DrawCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (keep_bound ? ", Draw" : ", Render"));
      ClearTarget();
      Mesh mesh("m", c.type);
      mesh.SetPositions(c.positions);
      mesh.SetTriangles(c.indices);
      GLMesh copy(mesh);
      if (keep_bound) {
        copy.Draw(*gl());
      } else {
        copy.Render();
      }
      for (int x = 1; x <= 6; ++x) {
        EXPECT_EQ(Pixel(x, 4), c.row_4_drawn ? kWhite : kBlack) << "x " << x;
        EXPECT_EQ(Pixel(x, 1), c.row_1_drawn ? kWhite : kBlack) << "x " << x;
      }
      GLint bound = -1;
      gl()->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
      // A refused mesh draws nothing and binds nothing.
      const bool bound_after = keep_bound && !copy.IsRefused();
      EXPECT_EQ(bound, bound_after ? static_cast<GLint>(copy.GetVertexArray()) : 0);
      // Unbinds so that the next case's binding check starts from 0.
      gl()->glBindVertexArray(0);
      EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
  }
}

TEST_F(GLMeshTest, ColoursReachTheColorLocation) {
  ASSERT_NE(UseProgram(kColorVertex, kFragment), 0u);
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions(kCoverPositions);
  // Every vertex is green, so any interior pixel is green.
  mesh.SetColors({0, 1, 0, 0, 1, 0, 0, 1, 0});
  mesh.SetTriangles(kCoverIndices);
  GLMesh copy(mesh);
  copy.Render();
  EXPECT_EQ(Pixel(3, 3), kGreen);
}

TEST_F(GLMeshTest, RefusesIndicesPastTheVerticesAndLogsOncePerUpload) {
  ASSERT_NE(UseProgram(kColorVertex, kFragment), 0u);
  context()->functions()->glVertexAttrib3f(2, 1.0f, 1.0f, 1.0f);
  Mesh mesh("Broken", MeshType::Triangles);
  mesh.SetPositions(kCoverPositions);
  // Index 3 names a fourth vertex, but 9 position floats give only vertices 0 to 2, so the copy is
  // refused as it is built and logs once.
  mesh.SetTriangles({0, 1, 3});
  GLMesh copy(mesh);
  EXPECT_TRUE(copy.IsRefused());
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "Mesh \"Broken\" is not drawn: index 3 reaches past its 3 vertices");
  EXPECT_EQ(priorities_[0], Priority::Error);

  // Two renders of the refused copy leave the whole target at the clear colour and add no log
  // line.
  copy.Render();
  copy.Render();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) EXPECT_EQ(Pixel(x, y), kBlack) << x << ", " << y;
  }
  EXPECT_EQ(log_.size(), 1u);  // drawing does not log again

  // Mended data draws again on the next upload.
  mesh.SetTriangles(kCoverIndices);
  // SetMeshData checks the indices again on this upload; the constant white colour set above then
  // shows at (4, 4).
  copy.SetMeshData(mesh);
  EXPECT_FALSE(copy.IsRefused());
  copy.Render();
  EXPECT_EQ(Pixel(4, 4), kWhite);
  EXPECT_EQ(log_.size(), 1u);
}

// Line meshes never draw their indices, so their indices are not checked.
TEST_F(GLMeshTest, LineMeshIndicesAreNotChecked) {
  Mesh mesh("lines", MeshType::Lines);
  mesh.SetPositions(kRowSegment);
  // Index 7 lies past the 2 line vertices, yet it causes neither a refusal nor a log line.
  mesh.SetTriangles({7});
  GLMesh copy(mesh);
  EXPECT_FALSE(copy.IsRefused());
  EXPECT_TRUE(log_.empty());
}

TEST_F(GLMeshTest, ReuploadKeepsTheNamesAndReplacesWholeArrays) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions(kCoverPositions);
  mesh.SetColors(Filled(9, 1.0f));
  mesh.SetTriangles(kCoverIndices);
  GLMesh copy(mesh);
  // The six GL names from the first upload, compared again after the reupload.
  const std::array<uint32_t, 6> names = {copy.GetVertexArray(),  copy.GetIndexBuffer(),
                                         copy.GetPositionBuffer(), copy.GetNormalBuffer(),
                                         copy.GetColorBuffer(),  copy.GetTexcoordBuffer()};

  const std::vector<float> two_triangles = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 1, 2, 0};
  mesh.SetPositions(two_triangles);
  // Emptying the colours must turn the colour attribute off on reupload.
  mesh.SetColors({});
  mesh.SetTriangles({0, 1, 2, 3, 4, 5});
  copy.SetMeshData(mesh);

  EXPECT_EQ(names, (std::array<uint32_t, 6>{copy.GetVertexArray(), copy.GetIndexBuffer(),
                                            copy.GetPositionBuffer(), copy.GetNormalBuffer(),
                                            copy.GetColorBuffer(), copy.GetTexcoordBuffer()}));
  EXPECT_EQ(copy.GetVertexCount(), 6u);
  EXPECT_EQ(copy.GetIndexCount(), 6u);
  EXPECT_EQ(EnabledAttributes(copy), (std::array<bool, 4>{true, false, false, false}));

  std::vector<float> stored(two_triangles.size());
  GLint size = 0;
  gl()->glBindBuffer(GL_ARRAY_BUFFER, copy.GetPositionBuffer());
  gl()->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  // The buffer holds exactly the new 18 floats, 18 * 4 = 72 bytes, not the old 36 bytes plus a
  // tail, so the array was replaced whole.
  EXPECT_EQ(size, static_cast<GLint>(two_triangles.size() * sizeof(float)));
  gl()->glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, stored.data());
  gl()->glBindBuffer(GL_ARRAY_BUFFER, 0);
  EXPECT_EQ(stored, two_triangles);
}

TEST_F(GLMeshTest, DestructionDeletesTheVertexArrayAndBuffers) {
  Mesh mesh("m", MeshType::Triangles);
  mesh.SetPositions(kCoverPositions);
  mesh.SetNormals(Filled(9, 0.0f));
  mesh.SetColors(Filled(9, 0.0f));
  mesh.SetUVs(Filled(6, 0.0f));
  mesh.SetTriangles(kCoverIndices);
  std::vector<uint32_t> buffers;
  uint32_t vertex_array = 0;
  {
    GLMesh copy(mesh);
    vertex_array = copy.GetVertexArray();
    buffers = {copy.GetIndexBuffer(), copy.GetPositionBuffer(), copy.GetNormalBuffer(),
               copy.GetColorBuffer(), copy.GetTexcoordBuffer()};
    EXPECT_TRUE(gl()->glIsVertexArray(vertex_array));
    for (uint32_t buffer : buffers) EXPECT_TRUE(gl()->glIsBuffer(buffer)) << buffer;
  }
  // Once the copy leaves scope, none of its names refers to a live GL object any more.
  EXPECT_FALSE(gl()->glIsVertexArray(vertex_array));
  for (uint32_t buffer : buffers) EXPECT_FALSE(gl()->glIsBuffer(buffer)) << buffer;
}

}  // namespace
