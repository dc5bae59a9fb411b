#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gl_draw_test.h"
#include <QOffscreenSurface>
#include <QSurfaceFormat>

#include "opengl/gl_mesh.h"
#include "opengl/gl_name_release.h"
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

// Meshes holding one set of shared arrays draw from one copy, which goes with the arrays; a mesh
// that writes its arrays gets a copy of its own, and the others keep drawing the shared one.
TEST_F(GLResourceManagerTest, MeshesSharingArraysShareOneCopyUntilOneWrites) {
  ASSERT_NE(UseProgram(kVertex, SolidFragment("1.0, 1.0, 1.0")), 0u);
  auto other = std::make_unique<Mesh>("other", MeshType::Triangles);
  other->ShareArraysOf(*mesh_);
  Mesh lines("lines", MeshType::Lines);
  lines.ShareArraysOf(*mesh_);
  GLMesh& shared = cache_->GetGLMesh(*mesh_);
  EXPECT_EQ(&cache_->GetGLMesh(*other), &shared);
  EXPECT_EQ(shared.GetSource(), static_cast<Cacheable*>(const_cast<MeshData*>(&mesh_->GetData())));
  // Another type draws otherwise: it is not given the triangle mesh's copy.
  EXPECT_NE(&cache_->GetGLMesh(lines), &shared);
  EXPECT_EQ(cache_->GetMeshCount(), 2u);
  const uint32_t shared_array = shared.GetVertexArray();

  other->SetPositions({-1, -1, 0, 0, -1, 0, -1, 0, 0});  // the bottom-left quarter only
  GLMesh& own = cache_->GetGLMesh(*other);
  EXPECT_NE(&own, &shared);
  EXPECT_EQ(own.GetSource(), static_cast<Cacheable*>(other.get()));
  own.Render();
  EXPECT_EQ(Pixel(6, 6), (Rgba{0, 0, 0, 255}));
  ClearTarget();
  cache_->GetGLMesh(*mesh_).Render();
  EXPECT_EQ(Pixel(6, 6), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(&cache_->GetGLMesh(*mesh_), &shared);

  // The shared copy is freed once no mesh holds the arrays any more.
  other.reset();
  mesh_.reset();
  cache_->ReleaseUnused();
  EXPECT_TRUE(gl()->glIsVertexArray(shared_array));  // the line mesh still holds them
  lines.SetPositions({});
  cache_->ReleaseUnused();
  EXPECT_FALSE(gl()->glIsVertexArray(shared_array));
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

TEST_F(GLResourceManagerProgramTest, CopiesOfDestroyedAssetsAreFreedByTheNextRelease) {
  auto mesh = std::make_unique<Mesh>("gone", MeshType::Triangles);
  mesh->SetPositions(kCoverPositions);
  mesh->SetTriangles(kCoverIndices);
  const std::vector<unsigned char> pixel = {9, 9, 9, 9};
  auto texture = std::make_unique<Texture>("gone", 1, 1, pixel.data());
  auto program = std::make_unique<GLShaderProgram>("gone");
  program->SetShader("v", kVertex, ShaderType::Vertex);
  program->SetShader("f", SolidFragment("1.0, 0.0, 0.0"), ShaderType::Fragment);

  const GLMesh& mesh_copy = cache_->GetGLMesh(*mesh);
  const uint32_t vertex_array = mesh_copy.GetVertexArray();
  const uint32_t positions = mesh_copy.GetPositionBuffer();
  const uint32_t indices = mesh_copy.GetIndexBuffer();
  const uint32_t texture_name = cache_->GetGLTexture2D(*texture).GetTexture();
  GLShaderProgram& program_copy = cache_->GetGLShaderProgram(*program);
  const unsigned int program_name = program_copy.GetProgram();
  const uint64_t program_copy_uid = program_copy.GetUID();
  GLMesh& kept = cache_->GetGLMesh(*mesh_);
  EXPECT_EQ(cache_->GetMeshCount(), 2u);
  EXPECT_EQ(mesh->GetWatcherCount(), 1u);

  mesh.reset();
  texture.reset();
  program.reset();
  // Out of the cache at once, but the names wait for a paint with the context current.
  EXPECT_EQ(cache_->GetMeshCount(), 1u);
  EXPECT_EQ(cache_->GetTextureCount(), 0u);
  EXPECT_EQ(cache_->GetShaderProgramCount(), 0u);
  EXPECT_EQ(cache_->GetReleasedCount(), 3u);
  EXPECT_TRUE(gl()->glIsVertexArray(vertex_array));
  EXPECT_TRUE(gl()->glIsProgram(program_name));

  std::vector<uint64_t> freed;
  cache_->ReleaseUnused(&freed);
  EXPECT_EQ(freed, std::vector<uint64_t>{program_copy_uid});
  EXPECT_EQ(cache_->GetReleasedCount(), 0u);
  EXPECT_FALSE(gl()->glIsVertexArray(vertex_array));
  EXPECT_FALSE(gl()->glIsBuffer(positions));
  EXPECT_FALSE(gl()->glIsBuffer(indices));
  EXPECT_FALSE(gl()->glIsTexture(texture_name));
  EXPECT_FALSE(gl()->glIsProgram(program_name));
  // What lives on is untouched.
  EXPECT_EQ(&cache_->GetGLMesh(*mesh_), &kept);
  EXPECT_TRUE(gl()->glIsVertexArray(kept.GetVertexArray()));
  EXPECT_EQ(BufferContents(kept.GetPositionBuffer()), kCoverPositions);
}

// A cache that goes before its assets stops watching them, so their destruction later reaches
// nobody.
TEST_F(GLResourceManagerTest, CacheGoneBeforeItsAssetsLeavesThemUnwatched) {
  Mesh mesh("lives on", MeshType::Triangles);
  mesh.SetPositions(kCoverPositions);
  {
    GLResourceManager other;
    other.GetGLMesh(mesh);
    cache_->GetGLMesh(mesh);
    EXPECT_EQ(mesh.GetWatcherCount(), 2u);
  }
  EXPECT_EQ(mesh.GetWatcherCount(), 1u);
  cache_.reset();
  EXPECT_EQ(mesh.GetWatcherCount(), 0u);
}

// The number of live vertex arrays stays flat while meshes come and go between paints.
TEST_F(GLResourceManagerTest, LiveObjectsStayFlatOverManyRebuilds) {
  const auto live_vertex_arrays = [this] {
    int live = 0;
    for (GLuint name = 1; name < 512; ++name) live += gl()->glIsVertexArray(name) ? 1 : 0;
    return live;
  };
  cache_->GetGLMesh(*mesh_);
  const int before = live_vertex_arrays();
  for (int i = 0; i < 100; ++i) {
    cache_->ReleaseUnused();
    Mesh rebuilt("shape", MeshType::Triangles);
    rebuilt.SetPositions(kCoverPositions);
    rebuilt.SetTriangles(kCoverIndices);
    cache_->GetGLMesh(rebuilt).Render();
  }
  cache_->ReleaseUnused();
  EXPECT_EQ(cache_->GetMeshCount(), 1u);
  EXPECT_EQ(live_vertex_arrays(), before);
}

// Owners destroyed while no context is current hand their names over; the next release with a
// context of their group deletes them.
TEST_F(GLResourceManagerTest, OwnersDestroyedWithoutAContextAreDeletedOnTheNextRelease) {
  struct Owner {
    const char* name;
    // Makes the owner and gives its names and the function that tells whether a name lives.
    std::function<std::vector<uint32_t>()> make;
    std::function<void()> destroy;
    std::function<bool(uint32_t)> alive;
  };
  std::unique_ptr<GLMesh> mesh_copy;
  std::unique_ptr<GLTexture2D> texture_copy;
  std::unique_ptr<GLShaderProgram> program;
  const std::vector<unsigned char> pixel = {1, 2, 3, 4};
  Texture texture("t", 1, 1, pixel.data());
  const Owner owners[] = {
      {"mesh copy",
       [&] {
         mesh_copy = std::make_unique<GLMesh>(*mesh_);
         std::vector<uint32_t> names = {mesh_copy->GetPositionBuffer(),
                                        mesh_copy->GetIndexBuffer()};
         return names;
       },
       [&] { mesh_copy.reset(); }, [this](uint32_t n) { return gl()->glIsBuffer(n) == GL_TRUE; }},
      {"texture copy",
       [&] {
         texture_copy = std::make_unique<GLTexture2D>(texture);
         return std::vector<uint32_t>{texture_copy->GetTexture()};
       },
       [&] { texture_copy.reset(); },
       [this](uint32_t n) { return gl()->glIsTexture(n) == GL_TRUE; }},
      {"program",
       [&] {
         program = std::make_unique<GLShaderProgram>("p");
         program->SetShader("v", kVertex, ShaderType::Vertex);
         program->SetShader("f", SolidFragment("1.0, 0.0, 0.0"), ShaderType::Fragment);
         return std::vector<uint32_t>{program->GetProgram()};
       },
       [&] { program.reset(); }, [this](uint32_t n) { return gl()->glIsProgram(n) == GL_TRUE; }},
  };
  QOffscreenSurface surface;
  surface.setFormat(context()->format());
  surface.create();
  for (const Owner& owner : owners) {
    SCOPED_TRACE(owner.name);
    const std::vector<uint32_t> names = owner.make();
    const std::size_t waiting = ReleasedGLNameCount();
    context()->doneCurrent();
    owner.destroy();
    EXPECT_GT(ReleasedGLNameCount(), waiting);
    ASSERT_TRUE(context()->makeCurrent(&surface));
    for (uint32_t name : names) EXPECT_TRUE(owner.alive(name)) << name;
    cache_->ReleaseUnused();
    EXPECT_EQ(ReleasedGLNameCount(), waiting);
    for (uint32_t name : names) EXPECT_FALSE(owner.alive(name)) << name;
  }
}

// Names of another share group are neither deleted there nor lost: they wait for their own.
TEST_F(GLResourceManagerTest, NamesWaitForAContextOfTheirOwnGroup) {
  auto copy = std::make_unique<GLMesh>(*mesh_);
  const uint32_t positions = copy->GetPositionBuffer();
  QOffscreenSurface surface;
  surface.setFormat(context()->format());
  surface.create();
  QOpenGLContext stranger;
  stranger.setFormat(context()->format());
  ASSERT_TRUE(stranger.create());
  ASSERT_TRUE(stranger.makeCurrent(&surface));
  ASSERT_NE(stranger.shareGroup(), context()->shareGroup());
  auto* stranger_gl = stranger.versionFunctions<QOpenGLFunctions_4_0_Core>();
  GLuint theirs = 0;
  while (theirs <= positions) stranger_gl->glGenBuffers(1, &theirs);  // a name like ours there
  stranger_gl->glBindBuffer(GL_ARRAY_BUFFER, positions);
  stranger_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
  copy.reset();
  DeleteReleasedGLNames();
  EXPECT_TRUE(stranger_gl->glIsBuffer(positions));
  stranger.doneCurrent();
  ASSERT_TRUE(context()->makeCurrent(&surface));
  EXPECT_TRUE(gl()->glIsBuffer(positions));
  DeleteReleasedGLNames();
  EXPECT_FALSE(gl()->glIsBuffer(positions));
}

// A vertex array is a container of the context that made it: another context of the same group
// has vertex arrays of its own under the same names. A copy destroyed while such a context is
// current leaves that context's vertex array alone, and its own is deleted in its own context;
// a copy whose context has gone leaves nothing waiting.
TEST_F(GLResourceManagerTest, VertexArraysAreDeletedOnlyInTheContextThatMadeThem) {
  QOffscreenSurface surface;
  surface.setFormat(context()->format());
  surface.create();
  auto sibling = std::make_unique<QOpenGLContext>();
  sibling->setFormat(context()->format());
  sibling->setShareContext(context());
  ASSERT_TRUE(sibling->create());
  ASSERT_TRUE(QOpenGLContext::areSharing(sibling.get(), context()));

  auto copy = std::make_unique<GLMesh>(*mesh_);
  const uint32_t ours = copy->GetVertexArray();
  const uint32_t positions = copy->GetPositionBuffer();
  ASSERT_TRUE(sibling->makeCurrent(&surface));
  auto* sibling_gl = sibling->versionFunctions<QOpenGLFunctions_4_0_Core>();
  GLuint theirs = 0;
  while (theirs < ours) sibling_gl->glGenVertexArrays(1, &theirs);
  ASSERT_EQ(theirs, ours) << "the sibling hands out other names";
  sibling_gl->glBindVertexArray(theirs);
  sibling_gl->glBindVertexArray(0);

  const std::size_t waiting = ReleasedGLNameCount();
  copy.reset();
  DeleteReleasedGLNames();
  EXPECT_TRUE(sibling_gl->glIsVertexArray(theirs)) << "the sibling's own vertex array went";
  EXPECT_FALSE(sibling_gl->glIsBuffer(positions)) << "shared buffers go in any context";
  EXPECT_EQ(ReleasedGLNameCount(), waiting + 1);

  ASSERT_TRUE(context()->makeCurrent(&surface));
  EXPECT_TRUE(gl()->glIsVertexArray(ours));
  cache_->ReleaseUnused();
  EXPECT_FALSE(gl()->glIsVertexArray(ours));
  EXPECT_EQ(ReleasedGLNameCount(), waiting);

  // Made in the sibling and destroyed elsewhere after the sibling went: nothing waits for it.
  ASSERT_TRUE(sibling->makeCurrent(&surface));
  copy = std::make_unique<GLMesh>(*mesh_);
  ASSERT_TRUE(context()->makeCurrent(&surface));
  sibling.reset();
  copy.reset();
  EXPECT_EQ(ReleasedGLNameCount(), waiting);
}

}  // namespace
