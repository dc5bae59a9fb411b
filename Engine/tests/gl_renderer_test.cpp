#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gl_test.h"
#include "logger.h"
#include "opengl/gl_renderer.h"
#include "opengl/gl_shader_program.h"
#include "opengl/glsl_shader_factory.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/range_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/components/camera.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle_system.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

constexpr int kSize = 32;
const char kPicking[] = "_mouse Color Picking Material";

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

SceneObject& MakeBox(Scene& scene, const std::string& name, const glm::vec3& at = glm::vec3(0)) {
  SceneObject* box = scene.CreateMesh(name, "Cube");
  box->GetTransform()->translation_.Set(at);
  return *box;
}

void SetMaterial(SceneObject& object, Material* material) {
  object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(material);
}

// A current context, the working directory where the built-in assets are, a new scene, a
// renderer, a 32 x 32 RGBA32F target with depth bound for drawing and reading, a camera at
// (0, 0, 3) looking at the origin, and a record of the log.
class GLRendererTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    Debug::Log.AttachListener("GLRendererTest", [this](std::string message, Priority priority) {
      log_.emplace_back(std::move(message), priority);
    });
    gl()->glGenTextures(1, &color_);
    gl()->glBindTexture(GL_TEXTURE_2D, color_);
    gl()->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl()->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl()->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSize, kSize, 0, GL_RGBA, GL_FLOAT, nullptr);
    gl()->glBindTexture(GL_TEXTURE_2D, 0);
    gl()->glGenRenderbuffers(1, &depth_);
    gl()->glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl()->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    gl()->glGenFramebuffers(1, &framebuffer_);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl()->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    ASSERT_EQ(gl()->glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl()->glViewport(0, 0, kSize, kSize);
    scene_ = std::make_unique<Scene>("Renderer Test", factory_);
    renderer_ = std::make_unique<GLRenderer>();
    view_ = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    projection_ = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
    log_.clear();
  }

  void TearDown() override {
    renderer_.reset();
    scene_.reset();
    if (gl() != nullptr) {
      gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
      gl()->glDeleteFramebuffers(1, &framebuffer_);
      gl()->glDeleteRenderbuffers(1, &depth_);
      gl()->glDeleteTextures(1, &color_);
    }
    Debug::Log.DetachListener("GLRendererTest");
    if (!previous_dir_.isEmpty()) QDir::setCurrent(previous_dir_);
    GLTest::TearDown();
  }

  AssetManager& Assets() { return scene_->GetAssetManager(); }
  SceneObject& Root() { return *scene_->GetSceneRoot(); }

  // Clear, Setup and one pass over the node (the root by default).
  void Frame(SceneObject* node = nullptr) {
    renderer_->Clear();
    renderer_->Setup(*scene_);
    Pass(node);
  }

  void Pass(SceneObject* node = nullptr) {
    renderer_->RenderNode(node != nullptr ? *node : Root(), view_, projection_,
                          glm::vec2(kSize, kSize));
    EXPECT_TRUE(renderer_->GetModelStack().empty());
  }

  // A frame as the viewport's picking pass draws it: cleared to zero, no blending, the picking
  // material as override.
  void PickingFrame() {
    renderer_->Clear();
    renderer_->Setup(*scene_);
    gl()->glDisable(GL_BLEND);
    gl()->glClearColor(0, 0, 0, 0);
    gl()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer_->override_material_ = Assets().GetMaterial(kPicking);
    Pass();
    renderer_->override_material_ = nullptr;
  }

  glm::vec4 Pixel(int x, int y) {
    glm::vec4 rgba;
    gl()->glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, glm::value_ptr(rgba));
    return rgba;
  }

  // The pixel a world point lands on.
  glm::ivec2 PixelOf(const glm::vec3& world) {
    const glm::vec3 window =
        glm::project(world, view_, projection_, glm::vec4(0, 0, kSize, kSize));
    return glm::ivec2(static_cast<int>(std::floor(window.x)),
                      static_cast<int>(std::floor(window.y)));
  }

  glm::vec4 PixelAt(const glm::vec3& world) {
    const glm::ivec2 p = PixelOf(world);
    return Pixel(p.x, p.y);
  }

  SceneObject& Box(const std::string& name, const glm::vec3& at = glm::vec3(0)) {
    return MakeBox(*scene_, name, at);
  }

  bool Logged(const std::string& message, Priority priority) const {
    for (const auto& line : log_) {
      if (line.first == message && line.second == priority) return true;
    }
    return false;
  }

  // The renderer's GPU copy of a program asset.
  GLShaderProgram& Copy(ShaderProgram& program) {
    return renderer_->GetResourceManager().GetGLShaderProgram(program);
  }

  glm::vec3 UniformVec3(GLuint program, const std::string& name) {
    glm::vec3 value(-1.0f);
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformfv(program, location, glm::value_ptr(value));
    return value;
  }

  float UniformFloat(GLuint program, const std::string& name) {
    float value = -1.0f;
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformfv(program, location, &value);
    return value;
  }

  glm::mat4 UniformMat4(GLuint program, const std::string& name) {
    glm::mat4 value(0.0f);
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformfv(program, location, glm::value_ptr(value));
    return value;
  }

  GLint UniformInt(GLuint program, const std::string& name) {
    GLint value = -1;
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformiv(program, location, &value);
    return value;
  }

  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<GLRenderer> renderer_;
  glm::mat4 view_{1.0f};
  glm::mat4 projection_{1.0f};
  std::vector<std::pair<std::string, Priority>> log_;

 private:
  QString previous_dir_;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  GLuint framebuffer_ = 0;
};

void ExpectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectMat4Near(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << c << r;
  }
}

// ---------------------------------------------------------------------------------------------
// Golden pixels.
//
// Each case builds a tiny scene in front of the camera at (0, 0, 3) and compares a few pixels
// of the 32 x 32 RGBA32F target against the table, per channel within kGoldenTolerance (about
// two steps of an 8-bit channel, room for rasteriser differences between drivers). Pixels are
// chosen inside faces, away from edges. To regenerate the expected values after an intended
// change, run
//   VORLA_PRINT_GOLDEN=1 xvfb-run -a engine_tests --gtest_filter='GoldenScenes*'
// which prints each case's measured pixels in the table's own format; check them before pasting
// them over the old ones.

constexpr float kGoldenTolerance = 0.008f;
const glm::vec4 kClearColor(0.0f, 0.0f, 0.2f, 0.0f);

struct GoldenPixel {
  int x, y;
  glm::vec4 rgba;
};

struct GoldenCase {
  const char* name;
  std::function<void(Scene&, GLRenderer&)> build;
  std::vector<GoldenPixel> pixels;
};

void PrintTo(const GoldenCase& golden, std::ostream* os) { *os << golden.name; }

class GoldenScenes : public GLRendererTest, public ::testing::WithParamInterface<GoldenCase> {};

SceneObject& MakeDirectionalLight(Scene& scene, const glm::vec3& rotation, const glm::vec3& diffuse,
                                  const glm::vec3& specular, const glm::vec3& ambient) {
  SceneObject* object = scene.CreateDirectionalLight("Sun");
  object->GetTransform()->rotation_.Set(rotation);
  auto* light = object->GetComponent<DirectionalLight>(ComponentType::Light);
  light->diffuse_.Set(diffuse);
  light->specular_.Set(specular);
  light->ambient_.Set(ambient);
  return *object;
}

const GoldenCase kGoldenCases[] = {
    {"DefaultMaterialBox",
     [](Scene& scene, GLRenderer& renderer) {
       SceneObject& box = MakeBox(scene, "Box");
       box.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)
           ->material_.Set(scene.GetAssetManager().GetDefaultMaterial());
     },
     // The default program's built-in fragment stage: opaque pink.
     {{16, 16, {1.0f, 0.28f, 0.95f, 1.0f}},
      {11, 21, {1.0f, 0.28f, 0.95f, 1.0f}},
      {21, 11, {1.0f, 0.28f, 0.95f, 1.0f}},
      {2, 2, kClearColor},
      {29, 29, kClearColor}}},
    {"BlinnPhongOneDirectionalOnePointLight",
     [](Scene& scene, GLRenderer& renderer) {
       SceneObject& box = MakeBox(scene, "Box");
       box.GetTransform()->rotation_.Set(glm::vec3(20, 30, 0));
       // Shines along -Z, onto the faces the camera sees.
       MakeDirectionalLight(scene, glm::vec3(90, 0, 0), glm::vec3(0.5f), glm::vec3(0.2f),
                            glm::vec3(0.1f));
       SceneObject* bulb = scene.CreatePointLight("Bulb");
       bulb->GetTransform()->translation_.Set(glm::vec3(0.8f, 0.8f, 1.5f));
       auto* light = bulb->GetComponent<PointLight>(ComponentType::Light);
       light->diffuse_.Set(glm::vec3(0.2f, 0.6f, 0.9f));
       light->specular_.Set(glm::vec3(0.5f));
       light->ambient_.Set(glm::vec3(0.0f));
       renderer.show_lights_ = false;
     },
     {{16, 16, {0.6843f, 0.0145f, 0.0145f, 1.0000f}},
      {12, 20, {0.4117f, 0.0000f, 0.0000f, 1.0000f}},
      {20, 12, {0.6037f, 0.0014f, 0.0014f, 1.0000f}},
      {2, 2, kClearColor}}},
    {"TexturedPlane",
     [](Scene& scene, GLRenderer& renderer) {
       SceneObject* plane = scene.CreatePlane("Plane");
       plane->GetTransform()->scale_.Set(glm::vec3(2.0f));
       plane->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)
           ->material_.Set(scene.GetAssetManager().GetMaterial("Textured Material"));
       // Ambient only, so the pixels are the texels themselves.
       MakeDirectionalLight(scene, glm::vec3(0), glm::vec3(0), glm::vec3(0),
                            glm::vec3(1));
       renderer.show_lights_ = false;
     },
     // Checker squares: 60 and 230 of 255.
     {{16, 16, {0.2353f, 0.2353f, 0.2353f, 1.0000f}},
      {9, 9, {0.2353f, 0.2353f, 0.2353f, 1.0000f}},
      {22, 9, {0.9020f, 0.9020f, 0.9020f, 1.0000f}},
      {9, 22, {0.9020f, 0.9020f, 0.9020f, 1.0000f}},
      {22, 22, {0.2353f, 0.2353f, 0.2353f, 1.0000f}},
      {1, 1, kClearColor}}},
    {"NameFilterSkipsTheMiddleGeneration",
     [](Scene& scene, GLRenderer& renderer) {
       // Positions are world positions: re-parenting keeps them.
       SceneObject& a = MakeBox(scene, "Boxy", glm::vec3(-0.6f, 0.6f, 0));
       SceneObject& b = MakeBox(scene, "Other", glm::vec3(0.6f, 0.6f, 0));
       SceneObject& c = MakeBox(scene, "Box grandchild", glm::vec3(0.6f, -0.6f, 0));
       SceneObject& d = MakeBox(scene, "Bo", glm::vec3(-0.6f, -0.6f, 0));
       for (SceneObject* o : {&a, &b, &c, &d}) {
         o->GetTransform()->scale_.Set(glm::vec3(0.5f));
         SetMaterial(*o, scene.GetAssetManager().GetMaterial("Red"));
       }
       scene.ReparentSceneObject(b.GetUID(), a.GetUID());
       scene.ReparentSceneObject(c.GetUID(), b.GetUID());
       renderer.name_filter_ = "Box";
     },
     // "Boxy" and its grandchild "Box grandchild" drawn, the child "Other" and the shorter "Bo"
     // not.
     {{8, 24, {0.84f, 0.0f, 0.0f, 1.0f}},
      {24, 24, kClearColor},
      {24, 8, {0.84f, 0.0f, 0.0f, 1.0f}},
      {8, 8, kClearColor}}},
    {"OverrideMaterialReplacesAllButInternal",
     [](Scene& scene, GLRenderer& renderer) {
       SceneObject& left = MakeBox(scene, "Left", glm::vec3(-0.6f, 0, 0));
       SceneObject& right = MakeBox(scene, "Right", glm::vec3(0.6f, 0, 0));
       for (SceneObject* o : {&left, &right}) {
         o->GetTransform()->scale_.Set(glm::vec3(0.8f));
         SetMaterial(*o, scene.GetAssetManager().GetDefaultMaterial());
       }
       right.SetInternal(true);
       renderer.override_material_ = scene.GetAssetManager().GetMaterial("Green");
     },
     // Green override on the ordinary box; the internal one keeps its pink default material.
     {{8, 16, {0.13f, 0.7f, 0.3f, 1.0f}},
      {24, 16, {1.0f, 0.28f, 0.95f, 1.0f}},
      {16, 29, kClearColor}}},
    {"DisabledSubtreeDrawsNothing",
     [](Scene& scene, GLRenderer&) {
       SceneObject& parent = MakeBox(scene, "Parent", glm::vec3(-0.6f, -0.6f, 0));
       SceneObject& child = MakeBox(scene, "Child", glm::vec3(0.6f, -0.6f, 0));
       SceneObject& other = MakeBox(scene, "Other", glm::vec3(0, 0.6f, 0));
       for (SceneObject* o : {&parent, &child, &other}) {
         o->GetTransform()->scale_.Set(glm::vec3(0.5f));
         SetMaterial(*o, scene.GetAssetManager().GetDefaultMaterial());
       }
       scene.ReparentSceneObject(child.GetUID(), parent.GetUID());
       parent.SetEnabled(false);  // the child keeps its own flag set
     },
     {{8, 8, kClearColor},
      {24, 8, kClearColor},
      {16, 24, {1.0f, 0.28f, 0.95f, 1.0f}}}},
};

TEST_P(GoldenScenes, InteriorPixelsMatch) {
  const GoldenCase& golden = GetParam();
  golden.build(*scene_, *renderer_);
  Frame();
  if (std::getenv("VORLA_PRINT_GOLDEN") != nullptr) {
    std::printf("%s:\n", golden.name);
    for (const GoldenPixel& p : golden.pixels) {
      const glm::vec4 c = Pixel(p.x, p.y);
      std::printf("     {%d, %d, {%.4ff, %.4ff, %.4ff, %.4ff}},\n", p.x, p.y, c.r, c.g, c.b, c.a);
    }
  }
  for (const GoldenPixel& p : golden.pixels) {
    SCOPED_TRACE(testing::Message() << "pixel (" << p.x << ", " << p.y << ")");
    const glm::vec4 c = Pixel(p.x, p.y);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], p.rgba[i], kGoldenTolerance) << "channel " << i;
  }
  for (const auto& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
}

INSTANTIATE_TEST_SUITE_P(, GoldenScenes, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
