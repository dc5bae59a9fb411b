// Meshes wholly outside the view volume are left out of a walk only where that cannot change a
// pixel: the images with and without the skipping are the same bits, and only programs known to
// place vertices by the three matrices skip anything.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "float_target.h"
#include "gl_test.h"
#include "logger.h"
#include "opengl/gl_renderer.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "properties/group_property.h"
#include "properties/property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

constexpr int kSize = 48;
const char kPicking[] = "_mouse Color Picking Material";

// A current context, the built-in assets' folder as working directory, a scene, a renderer, a
// 48 x 48 RGBA32F target with depth, bound for drawing and reading, and a 4-sample RGBA8 target
// with depth, resolved into a single-sample RGBA8 one, as a view draws.
class ViewVolumeTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    directory_.Enter();
    ASSERT_TRUE(target_.Create(gl(), kSize));
    gl()->glGenRenderbuffers(3, multisampled_);
    const GLenum formats[] = {GL_RGBA8, GL_DEPTH_COMPONENT24, GL_RGBA8};
    for (int i = 0; i < 3; ++i) {
      gl()->glBindRenderbuffer(GL_RENDERBUFFER, multisampled_[i]);
      gl()->glRenderbufferStorageMultisample(GL_RENDERBUFFER, i < 2 ? 4 : 0, formats[i], kSize,
                                             kSize);
    }
    gl()->glGenFramebuffers(2, resolve_framebuffers_);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, resolve_framebuffers_[0]);
    gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    multisampled_[0]);
    gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                    multisampled_[1]);
    ASSERT_EQ(gl()->glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, resolve_framebuffers_[1]);
    gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    multisampled_[2]);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    gl()->glGenQueries(1, &query_);
    scene_ = std::make_unique<Scene>("View Volume Test", factory_);
    renderer_ = std::make_unique<GLRenderer>();
    view_ = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    projection_ = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
  }

  void TearDown() override {
    renderer_.reset();
    scene_.reset();
    if (gl() != nullptr) {
      gl()->glDeleteQueries(1, &query_);
      gl()->glDeleteFramebuffers(2, resolve_framebuffers_);
      gl()->glDeleteRenderbuffers(3, multisampled_);
    }
    target_.Release();
    directory_.Restore();
    GLTest::TearDown();
  }

  AssetManager& Assets() { return scene_->GetAssetManager(); }

  // One frame of the whole tree, as a view's shaded pass or (with `picking`) its picking pass
  // draws it; returns the primitives that reached the rasterizer's stage.
  GLuint Frame(Material* picking = nullptr) {
    renderer_->Clear();
    renderer_->Setup(*scene_);
    if (picking != nullptr) {
      gl()->glDisable(GL_BLEND);
      gl()->glClearColor(0, 0, 0, 0);
      gl()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    renderer_->override_material_ = picking;
    gl()->glBeginQuery(GL_PRIMITIVES_GENERATED, query_);
    renderer_->RenderNode(*scene_->GetSceneRoot(), view_, projection_, glm::vec2(kSize, kSize));
    gl()->glEndQuery(GL_PRIMITIVES_GENERATED);
    renderer_->override_material_ = nullptr;
    GLuint primitives = 0;
    gl()->glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &primitives);
    return primitives;
  }

  // A shaded frame drawn with four samples and resolved, as bytes.
  std::vector<uint8_t> MultisampledImage() {
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, resolve_framebuffers_[0]);
    Frame();
    gl()->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_framebuffers_[0]);
    gl()->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_framebuffers_[1]);
    gl()->glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, resolve_framebuffers_[1]);
    std::vector<uint8_t> rgba(4 * kSize * kSize);
    gl()->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    return rgba;
  }

  std::vector<float> Image() {
    std::vector<float> rgba(4 * kSize * kSize);
    gl()->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, rgba.data());
    return rgba;
  }

  // A program with the sources of `program`, a comment added to its vertex stage, and a
  // material of `name` that draws with it and has the inputs of `like`.
  Material& EditedCopy(const std::string& name, ShaderProgram& program, Material& like) {
    ShaderProgram* copy = Assets().CreateShaderProgram(name + " Program", false);
    copy->SetShader(name + " vertex",
                    program.GetShaderSource(ShaderType::Vertex) + "\n// edited\n",
                    ShaderType::Vertex);
    copy->SetShader(name + " fragment", program.GetShaderSource(ShaderType::Fragment),
                    ShaderType::Fragment);
    Material* material = Assets().CreateMaterial(name, false);
    material->GetShaderProperty()->Set(copy);
    for (Property* input : like.GetInputs()->GetProperties()) {
      if (Property* own = material->GetInputs()->GetProperty(input->GetName()))
        own->CopyFrom(input);
    }
    return *material;
  }

  static void Use(SceneObject& object, Material& material) {
    object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(&material);
  }

  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<GLRenderer> renderer_;
  glm::mat4 view_{1.0f};
  glm::mat4 projection_{1.0f};

 private:
  ProgramDirectory directory_;
  FloatTarget target_;
  GLuint query_ = 0;
  GLuint multisampled_[3] = {0, 0, 0};  // 4-sample colour and depth, single-sample colour
  GLuint resolve_framebuffers_[2] = {0, 0};
};

// The same renderer over frames in which, in turn, the camera, the object and the mesh bring a
// cube far to the side into the view and out of it again: each frame draws it exactly when it is
// in view, whatever earlier frames found.
TEST_F(ViewVolumeTest, FollowsTheCameraTheObjectAndTheMeshFromFrameToFrame) {
  SceneObject* cube = scene_->CreateMesh("cube", "Cube");
  Mesh& mesh = *Assets().GetMesh("Cube");
  const std::vector<float> positions = mesh.GetPositions();
  std::vector<float> shifted = positions;
  for (std::size_t i = 0; i < shifted.size(); i += 3) shifted[i] -= 40.0f;
  const glm::mat4 front = view_;
  const glm::mat4 side = glm::lookAt(glm::vec3(40, 0, 3), glm::vec3(40, 0, 0), glm::vec3(0, 1, 0));
  const GLuint inside = Frame();
  ASSERT_GT(inside, 0u);
  const struct {
    const char* step;
    std::function<void()> change;
    bool in_view;
  } steps[] = {
      {"moved aside", [&] { cube->GetTransform()->translation_.Set(glm::vec3(40, 0, 0)); }, false},
      {"camera turned to it", [&] { view_ = side; }, true},
      {"camera back", [&] { view_ = front; }, false},
      {"mesh moved back into the view", [&] { mesh.SetPositions(shifted); }, true},
      {"mesh as before", [&] { mesh.SetPositions(positions); }, false},
      {"object back", [&] { cube->GetTransform()->translation_.Set(glm::vec3(0)); }, true},
  };
  for (const auto& step : steps) {
    step.change();
    Frame();  // a second frame of the same state must give the same answer
    EXPECT_EQ(Frame(), step.in_view ? inside : 0u) << step.step;
  }
}

struct CameraCase {
  const char* name;
  glm::mat4 view;
  glm::mat4 projection;
};

std::ostream& operator<<(std::ostream& out, const CameraCase& c) { return out << c.name; }

class SkippingKeepsThePixels : public ViewVolumeTest,
                               public ::testing::WithParamInterface<CameraCase> {};

// Spheres and cubes on a grid wider than every view, some under a sheared, scaled and rotated
// parent, some behind the camera and beyond the far plane: many lie across an edge of the view,
// many wholly outside it.
TEST_P(SkippingKeepsThePixels, WithBuiltInProgramsAsWithEditedCopies) {
  view_ = GetParam().view;
  projection_ = GetParam().projection;
  SceneObject* parent = scene_->CreateSceneObject("parent");
  parent->GetTransform()->translation_.Set(glm::vec3(0.3f, -0.2f, -1.0f));
  parent->GetTransform()->rotation_.Set(glm::vec3(20, 35, 10));
  parent->GetTransform()->scale_.Set(glm::vec3(1.4f, 0.6f, 1.1f));
  std::vector<SceneObject*> shapes;
  int n = 0;
  for (float y = -4.0f; y <= 4.0f; y += 0.53f) {
    for (float x = -4.0f; x <= 4.0f; x += 0.61f, ++n) {
      SceneObject* shape = n % 2 == 0 ? scene_->CreateSphere("sphere " + std::to_string(n))
                                      : scene_->CreateMesh("cube " + std::to_string(n), "Cube");
      const float z = n % 7 == 0 ? 4.0f : n % 11 == 0 ? -150.0f : -0.5f * static_cast<float>(n % 3);
      shape->GetTransform()->translation_.Set(glm::vec3(x, y, z));
      shape->GetTransform()->scale_.Set(glm::vec3(0.7f + 0.05f * static_cast<float>(n % 5)));
      if (n % 4 == 1) shape->SetParent(*parent);
      shapes.push_back(shape);
    }
  }
  Material& shaded = *Assets().GetShapeMaterial();
  Material& picking = *Assets().GetMaterial(kPicking);
  Material& edited_shaded = EditedCopy("Edited Shaded", *shaded.GetShaderProgram(), shaded);
  Material& edited_picking = EditedCopy("_mouse Edited Picking", *picking.GetShaderProgram(), picking);

  const GLuint skipped = Frame();
  const std::vector<float> image = Image();
  const GLuint skipped_picks = Frame(&picking);
  const std::vector<float> picks = Image();
  const std::vector<uint8_t> samples = MultisampledImage();
  for (SceneObject* shape : shapes) Use(*shape, edited_shaded);
  const GLuint all = Frame();
  const std::vector<float> image_of_all = Image();
  const std::vector<uint8_t> samples_of_all = MultisampledImage();
  const GLuint all_picks = Frame(&edited_picking);
  const std::vector<float> picks_of_all = Image();

  // Some of the grid is left out, some drawn, and nothing else differs.
  EXPECT_LT(skipped, all);
  EXPECT_GT(skipped, 0u);
  EXPECT_LT(skipped_picks, all_picks);
  int drawn = 0;
  for (std::size_t i = 3; i < picks.size(); i += 4) drawn += picks[i] != 0.0f ? 1 : 0;
  EXPECT_GT(drawn, kSize * kSize / 4);
  EXPECT_EQ(0, std::memcmp(image.data(), image_of_all.data(), image.size() * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(picks.data(), picks_of_all.data(), picks.size() * sizeof(float)));
  ASSERT_EQ(samples.size(), samples_of_all.size());
  EXPECT_EQ(0, std::memcmp(samples.data(), samples_of_all.data(), samples.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, SkippingKeepsThePixels,
    ::testing::Values(
        CameraCase{"Perspective", glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0)),
                   glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f)},
        CameraCase{"TiltedWide",
                   glm::lookAt(glm::vec3(1.5f, 2.0f, 4.0f), glm::vec3(0.5f, 0, 0),
                               glm::vec3(0.2f, 1, 0)),
                   glm::perspective(glm::radians(80.0f), 1.6f, 0.5f, 20.0f)},
        CameraCase{"Orthographic", glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0)),
                   glm::ortho(-2.2f, 2.2f, -1.7f, 1.7f, 0.1f, 100.0f)},
        CameraCase{"FarFromTheOrigin",
                   glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0)) *
                       glm::translate(glm::mat4(1.0f), glm::vec3(3000.0f, -3000.0f, 0)) *
                       glm::translate(glm::mat4(1.0f), glm::vec3(-3000.0f, 3000.0f, 0)),
                   glm::perspective(glm::radians(30.0f), 1.0f, 0.1f, 100.0f)}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

struct ProgramCase {
  const char* material;
  bool as_override;  // drawn as the pass's override material, as picking is
  bool skips;        // whether a mesh outside the view is left out
  bool edited = false;  // an edited copy of the shape material's program, named `material`
};

std::ostream& operator<<(std::ostream& out, const ProgramCase& c) { return out << c.material; }

class OutsideTheView : public ViewVolumeTest, public ::testing::WithParamInterface<ProgramCase> {};

// A cube far to the side is not drawn by the built-in programs that place vertices by the
// matrices; a program with a geometry stage, or an edited copy of a built-in one, still draws it.
TEST_P(OutsideTheView, IsLeftOutOnlyByProgramsKnownToPlaceByTheMatrices) {
  SceneObject* cube = scene_->CreateMesh("cube", "Cube");
  Material* material = nullptr;
  if (GetParam().edited) {
    Material& shaded = *Assets().GetShapeMaterial();
    material = &EditedCopy(GetParam().material, *shaded.GetShaderProgram(), shaded);
  } else {
    material = Assets().GetMaterial(GetParam().material);
    ASSERT_NE(material, nullptr);
  }
  if (!GetParam().as_override) Use(*cube, *material);
  Material* override_material = GetParam().as_override ? material : nullptr;
  const GLuint inside = Frame(override_material);
  EXPECT_GT(inside, 0u);
  cube->GetTransform()->translation_.Set(glm::vec3(40.0f, 0.0f, 0.0f));
  EXPECT_EQ(Frame(override_material), GetParam().skips ? 0u : inside);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutsideTheView,
    ::testing::Values(ProgramCase{"Blinn-Phong Material", false, true},
                      ProgramCase{"Unlit Material", false, true},
                      ProgramCase{"Textured Material", false, true},
                      ProgramCase{kPicking, true, true},
                      ProgramCase{"Normals Material", false, false},
                      ProgramCase{"Edited Blinn-Phong", false, false, true}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) {
      std::string name;
      for (const char* c = info.param.material; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
