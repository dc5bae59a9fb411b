#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gl_draw_test.h"
#include "opengl/gl_mesh.h"
#include "opengl/gl_resource_manager.h"
#include "opengl/gl_shader_program.h"
#include "opengl/gl_texture_2d.h"
#include "resource/mesh.h"
#include "resource/texture.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

const std::vector<float> kCoverPositions = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
const std::vector<uint32_t> kCoverIndices = {0, 1, 2};

const char* kVertex = R"(#version 150
in vec3 position;
void main() { gl_Position = vec4(position, 1.0); })";

std::string SolidFragment(const char* rgb) {
  return std::string("#version 150\nout vec4 out_color;\nvoid main() { out_color = vec4(") + rgb +
         ", 1.0); }";
}

class GLResourceManagerTest : public GLDrawTest {
 protected:
  void SetUp() override {
    GLDrawTest::SetUp();
    if (HasFatalFailure()) return;
    cache_ = std::make_unique<GLResourceManager>();
    mesh_ = std::make_unique<Mesh>("cover", MeshType::Triangles);
    mesh_->SetPositions(kCoverPositions);
    mesh_->SetTriangles(kCoverIndices);
  }
  void TearDown() override {
    cache_.reset();  // its GL objects go while the context is still current
    GLDrawTest::TearDown();
  }

  std::vector<float> BufferContents(uint32_t buffer) {
    GLint size = 0;
    gl()->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl()->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<float> contents(static_cast<std::size_t>(size) / sizeof(float));
    gl()->glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, contents.data());
    gl()->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return contents;
  }

  // Overwrites the first position in the GPU buffer behind the cache's back, so that a later
  // upload shows as a change of contents.
  void Scribble(uint32_t buffer) {
    const float marker[3] = {42, 42, 42};
    gl()->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl()->glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof marker, marker);
    gl()->glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  std::unique_ptr<GLResourceManager> cache_;
  std::unique_ptr<Mesh> mesh_;
};

TEST_F(GLResourceManagerTest, KeepsOneCopyPerAssetUid) {
  Mesh other("other", MeshType::Triangles);
  other.SetPositions(kCoverPositions);
  GLMesh& first = cache_->GetGLMesh(*mesh_);
  GLMesh& again = cache_->GetGLMesh(*mesh_);
  GLMesh& second = cache_->GetGLMesh(other);
  EXPECT_EQ(&first, &again);
  EXPECT_NE(&first, &second);
  EXPECT_NE(first.GetVertexArray(), second.GetVertexArray());
  EXPECT_EQ(first.GetSource(), static_cast<Cacheable*>(mesh_.get()));
  EXPECT_EQ(second.GetSource(), static_cast<Cacheable*>(&other));
  EXPECT_EQ(first.GetVersion(), mesh_->GetVersion());

  const std::vector<unsigned char> pixel = {1, 2, 3, 4};
  Texture a("a", 1, 1, pixel.data());
  Texture b("b", 1, 1, pixel.data());
  GLTexture2D& ta = cache_->GetGLTexture2D(a);
  EXPECT_EQ(&ta, &cache_->GetGLTexture2D(a));
  EXPECT_NE(ta.GetTexture(), cache_->GetGLTexture2D(b).GetTexture());
  EXPECT_EQ(ta.GetSource(), static_cast<Cacheable*>(&a));
}

TEST_F(GLResourceManagerTest, VertexEditReuploadsInPlaceOnTheNextRequestOnly) {
  GLMesh& copy = cache_->GetGLMesh(*mesh_);
  const uint32_t vertex_array = copy.GetVertexArray();
  const uint32_t positions = copy.GetPositionBuffer();
  const uint32_t indices = copy.GetIndexBuffer();

  std::vector<float> moved = kCoverPositions;
  moved[0] = -0.5f;
  mesh_->SetPositions(moved);
  EXPECT_EQ(BufferContents(positions), kCoverPositions);  // nothing happens before the request

  GLMesh& rebuilt = cache_->GetGLMesh(*mesh_);
  EXPECT_EQ(&rebuilt, &copy);
  EXPECT_EQ(rebuilt.GetVertexArray(), vertex_array);
  EXPECT_EQ(rebuilt.GetPositionBuffer(), positions);
  EXPECT_EQ(rebuilt.GetIndexBuffer(), indices);
  EXPECT_EQ(BufferContents(positions), moved);
  EXPECT_EQ(rebuilt.GetVersion(), mesh_->GetVersion());
}

TEST_F(GLResourceManagerTest, UnchangedAssetsAreNotUploadedAgain) {
  GLMesh& copy = cache_->GetGLMesh(*mesh_);
  Scribble(copy.GetPositionBuffer());
  cache_->GetGLMesh(*mesh_);
  cache_->GetGLMesh(*mesh_);
  EXPECT_EQ(BufferContents(copy.GetPositionBuffer())[0], 42.0f);

  // Every setter counts as a change, also one that stores equal contents.
  mesh_->SetTriangles(kCoverIndices);
  cache_->GetGLMesh(*mesh_);
  EXPECT_EQ(BufferContents(copy.GetPositionBuffer()), kCoverPositions);

  const std::vector<unsigned char> red = {255, 0, 0, 255};
  Texture texture("t", 1, 1, red.data());
  GLTexture2D& texture_copy = cache_->GetGLTexture2D(texture);
  const unsigned char green[4] = {0, 255, 0, 255};
  gl()->glBindTexture(GL_TEXTURE_2D, texture_copy.GetTexture());
  gl()->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, green);
  cache_->GetGLTexture2D(texture);
  unsigned char stored[4] = {};
  gl()->glBindTexture(GL_TEXTURE_2D, texture_copy.GetTexture());
  gl()->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored);
  EXPECT_EQ(stored[1], 255);  // still the scribbled texel
}

// A draw loop as the renderer runs it: request, draw, edit, request, draw.
TEST_F(GLResourceManagerTest, EditedMeshDrawsItsNewShapeOnTheNextFrame) {
  ASSERT_NE(UseProgram(kVertex, SolidFragment("1.0, 1.0, 1.0")), 0u);
  mesh_->SetPositions({-1, -1, 0, 0, -1, 0, -1, 0, 0});  // the bottom-left quarter only
  cache_->GetGLMesh(*mesh_).Render();
  EXPECT_EQ(Pixel(1, 1), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(6, 6), (Rgba{0, 0, 0, 255}));

  ClearTarget();
  mesh_->SetPositions(kCoverPositions);
  cache_->GetGLMesh(*mesh_).Render();
  EXPECT_EQ(Pixel(6, 6), (Rgba{255, 255, 255, 255}));
}

TEST_F(GLResourceManagerTest, TwoCachesHoldIndependentCopies) {
  GLResourceManager other;
  GLMesh& mine = cache_->GetGLMesh(*mesh_);
  GLMesh& theirs = other.GetGLMesh(*mesh_);
  EXPECT_NE(&mine, &theirs);
  EXPECT_NE(mine.GetPositionBuffer(), theirs.GetPositionBuffer());
  const uint32_t their_buffer = theirs.GetPositionBuffer();
  cache_.reset();
  EXPECT_TRUE(gl()->glIsBuffer(their_buffer));
  EXPECT_EQ(BufferContents(their_buffer), kCoverPositions);
}

// Entries stay until the cache goes; the cache then deletes their GL objects without touching
// assets that were destroyed before it.
TEST_F(GLResourceManagerTest, ReleasesItsGLObjectsWithItselfAndOutlivesItsAssets) {
  auto mesh = std::make_unique<Mesh>("gone", MeshType::Triangles);
  mesh->SetPositions(kCoverPositions);
  mesh->SetNormals(kCoverPositions);
  mesh->SetTriangles(kCoverIndices);
  const std::vector<unsigned char> pixel = {9, 9, 9, 9};
  auto texture = std::make_unique<Texture>("gone", 1, 1, pixel.data());

  GLMesh& mesh_copy = cache_->GetGLMesh(*mesh);
  const uint32_t vertex_array = mesh_copy.GetVertexArray();
  const uint32_t positions = mesh_copy.GetPositionBuffer();
  const uint32_t normals = mesh_copy.GetNormalBuffer();
  const uint32_t indices = mesh_copy.GetIndexBuffer();
  const uint32_t texture_name = cache_->GetGLTexture2D(*texture).GetTexture();
  cache_->GetGLMesh(*mesh_);

  mesh.reset();
  texture.reset();
  // Requests for other assets go on working after an unload.
  EXPECT_EQ(BufferContents(cache_->GetGLMesh(*mesh_).GetPositionBuffer()), kCoverPositions);
  EXPECT_TRUE(gl()->glIsVertexArray(vertex_array));
  EXPECT_TRUE(gl()->glIsBuffer(positions));
  EXPECT_TRUE(gl()->glIsTexture(texture_name));

  cache_.reset();
  EXPECT_FALSE(gl()->glIsVertexArray(vertex_array));
  EXPECT_FALSE(gl()->glIsBuffer(positions));
  EXPECT_FALSE(gl()->glIsBuffer(normals));
  EXPECT_FALSE(gl()->glIsBuffer(indices));
  EXPECT_FALSE(gl()->glIsTexture(texture_name));
}

class GLResourceManagerProgramTest : public GLResourceManagerTest {
 protected:
  // Draws the cover mesh with the copy's program object and returns the centre pixel.
  Rgba DrawWith(GLShaderProgram& copy) {
    ClearTarget();
    gl()->glUseProgram(copy.GetProgram());
    const glm::mat4 identity(1.0f);
    for (const char* name : {"model_matrix", "view_matrix", "projection_matrix"}) {
      const GLint location = gl()->glGetUniformLocation(copy.GetProgram(), name);
      if (location >= 0) gl()->glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(identity));
    }
    cache_->GetGLMesh(*mesh_).Render();
    gl()->glUseProgram(0);
    return Pixel(4, 4);
  }
};

TEST_F(GLResourceManagerProgramTest, CopyFollowsTheAcceptedSourcesOfItsProgram) {
  GLShaderProgram program("solid");
  program.SetShader("v", kVertex, ShaderType::Vertex);
  program.SetShader("f", SolidFragment("1.0, 0.0, 0.0"), ShaderType::Fragment);

  GLShaderProgram& copy = cache_->GetGLShaderProgram(program);
  EXPECT_EQ(copy.GetSource(), static_cast<Cacheable*>(&program));
  EXPECT_EQ(copy.GetVersion(), program.GetVersion());
  EXPECT_NE(copy.GetProgram(), program.GetProgram());
  EXPECT_EQ(DrawWith(copy), (Rgba{255, 0, 0, 255}));

  const unsigned int linked = copy.GetProgram();
  EXPECT_EQ(&cache_->GetGLShaderProgram(program), &copy);
  EXPECT_EQ(copy.GetProgram(), linked);  // unchanged: not relinked

  program.SetShader("f", SolidFragment("0.0, 1.0, 0.0"), ShaderType::Fragment);
  EXPECT_EQ(DrawWith(copy), (Rgba{255, 0, 0, 255}));  // not before the next request
  GLShaderProgram& rebuilt = cache_->GetGLShaderProgram(program);
  EXPECT_EQ(&rebuilt, &copy);
  EXPECT_EQ(rebuilt.GetVersion(), program.GetVersion());
  EXPECT_EQ(DrawWith(rebuilt), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(rebuilt.GetShaderSource(ShaderType::Fragment),
            program.GetShaderSource(ShaderType::Fragment));
}

// A failed stage still advances the program's version; the copy then re-sets the sources the
// program still holds and keeps drawing as before.
TEST_F(GLResourceManagerProgramTest, FailedStageOfTheProgramLeavesTheCopyDrawing) {
  GLShaderProgram program("solid");
  program.SetShader("v", kVertex, ShaderType::Vertex);
  program.SetShader("f", SolidFragment("0.0, 0.0, 1.0"), ShaderType::Fragment);
  GLShaderProgram& copy = cache_->GetGLShaderProgram(program);
  testing::internal::CaptureStderr();
  program.SetShader("f", "#version 150\nthis does not compile", ShaderType::Fragment);
  cache_->GetGLShaderProgram(program);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(copy.GetVersion(), program.GetVersion());
  EXPECT_EQ(DrawWith(copy), (Rgba{0, 0, 255, 255}));
}

// A program whose stages were never set: its copy compiles the built-in stages and draws pink.
TEST_F(GLResourceManagerProgramTest, CopyOfAProgramWithoutStagesDrawsPink) {
  GLShaderProgram program("Default Shader");
  GLShaderProgram& copy = cache_->GetGLShaderProgram(program);
  const Rgba pixel = DrawWith(copy);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 71, 1);
  EXPECT_NEAR(pixel[2], 242, 1);
}

TEST_F(GLResourceManagerProgramTest, ReleasesProgramObjectsWithItself) {
  GLShaderProgram program("solid");
  program.SetShader("v", kVertex, ShaderType::Vertex);
  program.SetShader("f", SolidFragment("1.0, 0.0, 0.0"), ShaderType::Fragment);
  const unsigned int object = cache_->GetGLShaderProgram(program).GetProgram();
  EXPECT_TRUE(gl()->glIsProgram(object));
  cache_.reset();
  EXPECT_FALSE(gl()->glIsProgram(object));
  EXPECT_TRUE(gl()->glIsProgram(program.GetProgram()));
}

}  // namespace
