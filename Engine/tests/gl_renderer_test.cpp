/*
 * Drives the OpenGL renderer against a real context and checks what it leaves behind: pixels read
 * back from a small float target, uniforms read from the renderer's GPU copies of programs, GL
 * state, log lines and the meshes it creates. A fixture gives each test its own scene, renderer,
 * camera matrices and log capture; its helpers draw a frame as Clear, Setup, then RenderNode, or a
 * picking frame with the picking material as override. Parameterised suites cover golden scenes,
 * broken objects, unpickable gizmos and tree changes. Several tests draw with a kept renderer and
 * with a freshly made one and compare the results bit for bit, to show that the renderer's cached
 * draw list stays in step with the scene.
 */
#include <gtest/gtest.h>


#include <algorithm>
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

#include "float_target.h"
#include "gl_test.h"
#include "glm_near.h"
#include "logger.h"
#include "opengl/gl_renderer.h"
#include "opengl/gl_shader_program.h"
#include "opengl/gl_texture_2d.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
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
#include "scene/components/particle.h"
#include "scene/components/particle_system.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

// Side of the square target, and also the viewport and screen size handed to RenderNode, so pixel
// (16, 16) sits just up and right of the view's centre.
constexpr int kSize = 32;
// Looked up by name in each scene's asset manager; the picking tests assume that material exists
// there and has an "object_id" input.
const char kPicking[] = "_mouse Color Picking Material";

// Copies the float's bytes into an integer so that comparisons are exact: == would treat -0 and +0
// as equal and a NaN as unequal to itself, and the picking tests read the alpha channel as an
// integer code.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Free rather than a fixture method, so that the case tables, which only receive a Scene, can
// build boxes too. The scene owns the object; the reference stays valid until the scene deletes it
// or is itself destroyed.
SceneObject& MakeBox(Scene& scene, const std::string& name, const glm::vec3& at = glm::vec3(0)) {
  SceneObject* box = scene.CreateMesh(name, "Cube");
  box->GetTransform()->translation_.Set(at);
  return *box;
}

// The component lookup is used directly, so callers pass only objects that carry a MeshRenderer,
// such as those from MakeBox.
void SetMaterial(SceneObject& object, Material* material) {
  object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(material);
}

// A current context, the working directory where the built-in assets are, a new scene, a
// renderer, a 32 x 32 RGBA32F target with depth bound for drawing and reading, a camera at
// (0, 0, 3) looking at the origin, and a record of the log.
class GLRendererTest : public GLTest {
 protected:
  // The order matters. The context comes first, the asset directory is entered before a scene
  // loads its built-in assets, and the log listener is attached before anything can log. The log
  // is emptied last, so tests only see messages caused by their own bodies.
  void SetUp() override {
    GLTest::SetUp();
    // Every later step needs the context; if GLTest could not make one, the test stops here.
    if (HasFatalFailure()) return;
    directory_.Enter();
    // Keyed by name so that TearDown can detach the same listener; the lambda captures this, so it
    // must never outlive the fixture.
    Debug::Log.AttachListener("GLRendererTest", [this](std::string message, Priority priority) {
      log_.emplace_back(std::move(message), priority);
    });
    // ASSERT inside SetUp ends the test before any drawing is done into a missing target.
    ASSERT_TRUE(target_.Create(gl(), kSize));
    // The scene keeps using factory_, which is declared before scene_ and so outlives it.
    scene_ = std::make_unique<Scene>("Renderer Test", factory_);
    renderer_ = std::make_unique<GLRenderer>();
    // The camera sits at (0, 0, 3) looking down -Z; the projection has a 45 degree field of view,
    // aspect 1 to match the square target, and clip planes at 0.1 and 100.
    view_ = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    projection_ = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
    // Drops whatever scene and renderer construction logged, so that Logged and the error checks
    // only see the test's own messages.
    log_.clear();
  }

  // Teardown runs in reverse order of setup. The renderer with its GPU copies goes first, then the
  // scene, then the target, and only then is the context torn down by GLTest.
  void TearDown() override {
    renderer_.reset();
    scene_.reset();
    target_.Release();
    // Must happen before the fixture is destroyed, because the listener's lambda holds this.
    Debug::Log.DetachListener("GLRendererTest");
    directory_.Restore();
    GLTest::TearDown();
  }

  AssetManager& Assets() { return scene_->GetAssetManager(); }
  SceneObject& Root() { return *scene_->GetSceneRoot(); }

  // Clear, Setup and one pass over the node (the root by default).
  void Frame(SceneObject* node = nullptr) {
    // Clear enables depth test, blending and back-face culling, and fills the target with
    // kClearColor (see ClearSetsTheFrameState). Setup then reads the scene.
    renderer_->Clear();
    renderer_->Setup(*scene_);
    Pass(node);
  }

  void Pass(SceneObject* node = nullptr) {
    renderer_->RenderNode(node != nullptr ? *node : Root(), view_, projection_,
                          glm::vec2(kSize, kSize));
    // Checked after every walk, so any test that draws also verifies that the renderer pops every
    // model matrix it pushes, including on the failure paths exercised by BrokenObjects.
    EXPECT_TRUE(renderer_->GetModelStack().empty());
  }

  // A frame as the viewport's picking pass draws it: cleared to zero, no blending, the picking
  // material as override.
  void PickingFrame() {
    renderer_->Clear();
    renderer_->Setup(*scene_);
    // Must come after Clear, which re-enables blending. With blending on, the encoded alpha would
    // be mixed with the background instead of written as it is.
    gl()->glDisable(GL_BLEND);
    // A zero clear makes alpha 0 mean "no object" in the picking buffer.
    gl()->glClearColor(0, 0, 0, 0);
    gl()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The override is set for this one pass only and reset afterwards, so later frames draw with
    // each object's own material.
    renderer_->override_material_ = Assets().GetMaterial(kPicking);
    Pass();
    renderer_->override_material_ = nullptr;
  }

  glm::vec4 Pixel(int x, int y) {
    glm::vec4 rgba;
    // GL reads from the bottom-left corner, so y grows upwards. Because the target is RGBA32F, the
    // values come back unquantised.
    gl()->glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, glm::value_ptr(rgba));
    return rgba;
  }

  // The pixel a world point lands on.
  glm::ivec2 PixelOf(const glm::vec3& world) {
    // glm::project maps through view, projection and a 0 to 32 viewport, and floor picks the pixel
    // that contains the point. For example, the origin projects to window (16, 16) and so to pixel
    // (16, 16).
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

  // Both the text and the priority must match exactly; a substring of a longer message does not
  // count.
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

  // The sentinel -1 makes a read that failed visible. A location below zero, meaning a uniform
  // missing or optimised out of the program, is reported together with its name.
  glm::vec3 UniformVec3(GLuint program, const std::string& name) {
    glm::vec3 value(-1.0f);
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformfv(program, location, glm::value_ptr(value));
    return value;
  }

  // Same pattern for a float uniform, with -1 as the sentinel.
  float UniformFloat(GLuint program, const std::string& name) {
    float value = -1.0f;
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformfv(program, location, &value);
    return value;
  }

  // Starts as the zero matrix, which no transform in these tests produces, so a read that left it
  // unchanged fails the comparison.
  glm::mat4 UniformMat4(GLuint program, const std::string& name) {
    glm::mat4 value(0.0f);
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformfv(program, location, glm::value_ptr(value));
    return value;
  }

  // Samplers and object_id are integer uniforms and must be read with glGetUniformiv.
  GLint UniformInt(GLuint program, const std::string& name) {
    GLint value = -1;
    const GLint location = gl()->glGetUniformLocation(program, name.c_str());
    EXPECT_GE(location, 0) << name;
    gl()->glGetUniformiv(program, location, &value);
    return value;
  }

  // Declared before scene_ so that it is constructed first and destroyed last; every scene made in
  // the tests borrows it.
  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<GLRenderer> renderer_;
  glm::mat4 view_{1.0f};
  glm::mat4 projection_{1.0f};
  // One entry per logged message with its priority, filled by the listener and emptied at the end
  // of SetUp.
  std::vector<std::pair<std::string, Priority>> log_;

 private:
  // Entered in SetUp and restored in TearDown, so the process's working directory is the same
  // after every test.
  ProgramDirectory directory_;
  FloatTarget target_;
};

// The default tolerance of 1e-5 suits colours and directions; positions computed through a view
// matrix pass a looser one.
void ExpectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_TRUE(VectorsNear(actual, expected, tolerance));
}

// The fixed 1e-4 leaves room for the rounding of products of several rotation and translation
// matrices.
void ExpectMat4Near(const glm::mat4& actual, const glm::mat4& expected) {
  EXPECT_TRUE(MatricesNear(actual, expected, 1e-4f));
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
// What Clear leaves in the target. Its alpha of 0 lets NotPickable count drawn pixels as those
// differing from it.
const glm::vec4 kClearColor(0.0f, 0.0f, 0.2f, 0.0f);

// Window coordinates with the origin at the bottom left, as Pixel reads them.
struct GoldenPixel {
  int x, y;
  glm::vec4 rgba;
};

// build receives the renderer as well, so a case can set switches such as show_lights_,
// name_filter_ or override_material_ before the frame.
struct GoldenCase {
  const char* name;
  std::function<void(Scene&, GLRenderer&)> build;
  std::vector<GoldenPixel> pixels;
};

// Lets gtest print a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const GoldenCase& golden, std::ostream* os) { *os << golden.name; }

class GoldenScenes : public GLRendererTest, public ::testing::WithParamInterface<GoldenCase> {};

// Rotation is given in degrees per axis. The light shines along its local -Y, so (90, 0, 0) turns
// it to -Z, towards the camera's view of the scene.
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
     [](Scene& scene, GLRenderer&) {
       // The box from MakeBox sits at the origin, and its front face is the face the camera sees.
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
       // Turning the box shows several faces at once, each lit at a different angle, which is why
       // the three sampled pixels differ.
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
       // Hides the light gizmos from the pixels; the lights still light, as
       // DisplaySwitchesHideGizmosButLightsStillLight shows.
       renderer.show_lights_ = false;
     },
     {{16, 16, {0.6843f, 0.0145f, 0.0145f, 1.0000f}},
      {12, 20, {0.4117f, 0.0000f, 0.0000f, 1.0000f}},
      {20, 12, {0.6037f, 0.0014f, 0.0014f, 1.0000f}},
      {2, 2, kClearColor}}},
    {"BlinnPhongWorkedByHand",
     [](Scene& scene, GLRenderer& renderer) {
       // The box's front face looks straight at the camera, and the light shines along -Z onto
       // it, so at the face's centre N = L = V = H = +Z in eye space: every dot product is 1.
       MakeBox(scene, "Box");
       MakeDirectionalLight(scene, glm::vec3(90, 0, 0), glm::vec3(0.5f), glm::vec3(0.25f),
                            glm::vec3(0.2f));
       GroupProperty* inputs =
           scene.GetAssetManager().GetMaterial("Blinn-Phong Material")->GetInputs();
       // These inputs belong to the scene's own asset manager, and each test builds a new scene,
       // so the changed values do not carry over to other cases.
       SetChildValue(inputs, "AmbientColor", glm::vec3(0.1f, 0.2f, 0.3f));
       SetChildValue(inputs, "DiffuseColor", glm::vec3(0.2f, 0.4f, 0.6f));
       SetChildValue(inputs, "SpecularColor", glm::vec3(0.4f, 0.2f, 0.0f));
       // Passed as a double to match the property's type. With N·H = 1, pow(1, 7) is 1 for any
       // shininess.
       SetChildValue(inputs, "Shininess", 7.0);
       renderer.show_lights_ = false;
     },
     // ambient + diffuse + specular = Ka * La + Kd * Ld * 1 + Ks * Ls * pow(1, 7):
     //   red   0.1 * 0.2 + 0.2 * 0.5 + 0.4 * 0.25 = 0.22
     //   green 0.2 * 0.2 + 0.4 * 0.5 + 0.2 * 0.25 = 0.29
     //   blue  0.3 * 0.2 + 0.6 * 0.5 + 0.0 * 0.25 = 0.36
     {{16, 16, {0.22f, 0.29f, 0.36f, 1.0f}}, {2, 2, kClearColor}}},
    {"TexturedPlane",
     [](Scene& scene, GLRenderer& renderer) {
       SceneObject* plane = scene.CreatePlane("Plane");
       // The plane is scaled so that it fills most of the view and the four sampled pixels fall in
       // different checker squares.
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
       // Halving the boxes keeps the four quadrants apart, so each sampled pixel sees only one
       // box.
       for (SceneObject* o : {&a, &b, &c, &d}) {
         o->GetTransform()->scale_.Set(glm::vec3(0.5f));
         SetMaterial(*o, scene.GetAssetManager().GetMaterial("Red"));
       }
       // Builds the chain Boxy > Other > Box grandchild, while Bo stays under the root. The filter
       // is applied to each object by its own name, not to whole subtrees: the grandchild is drawn
       // even though its parent fails the filter.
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
       // An internal object is exempt from the override, so the two boxes end up in different
       // colours.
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
       // The child is placed under the disabled parent after the transforms are set; its own
       // enabled flag stays true, so the missing pixel can only come from the parent.
       scene.ReparentSceneObject(child.GetUID(), parent.GetUID());
       parent.SetEnabled(false);  // the child keeps its own flag set
     },
     {{8, 8, kClearColor},
      {24, 8, kClearColor},
      {16, 24, {1.0f, 0.28f, 0.95f, 1.0f}}}},
};

TEST_P(GoldenScenes, InteriorPixelsMatch) {
  const GoldenCase& golden = GetParam();
  // The scene is built before Frame, so the renderer's Setup sees the final scene and switches.
  golden.build(*scene_, *renderer_);
  Frame();
  // The print runs before the checks and does not change them, so the measured values are printed
  // even when the case fails.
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
    // Compared channel by channel so that a failure names the channel; the scoped trace adds the
    // pixel.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], p.rgba[i], kGoldenTolerance) << "channel " << i;
  }
  // A scene that draws correctly but logs an error, such as a shader compile failure, still fails.
  for (const auto& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
}

// The name generator turns each case's name into the test name; gtest requires these names to be
// unique identifiers.
INSTANTIATE_TEST_SUITE_P(, GoldenScenes, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Uniform upload.

TEST_F(GLRendererTest, MaterialAndBuiltInUniformsReadBackAsUploaded) {
  SceneObject& box = Box("Box", glm::vec3(0.25f, -0.1f, 0.0f));
  box.GetTransform()->rotation_.Set(glm::vec3(10, 20, 30));
  Material* material = Assets().GetMaterial("Blinn-Phong Material");
  SetChildValue(material->GetInputs(), "Shininess", 12.5);
  SetChildValue(material->GetInputs(), "DiffuseColor", glm::vec3(0.2f, 0.4f, 0.6f));
  Frame();
  // The values are read after Frame, because uploading happens while the walk draws the box.
  const GLuint program = Copy(*material->GetShaderProgram()).GetProgram();
  EXPECT_FLOAT_EQ(UniformFloat(program, "Shininess"), 12.5f);
  ExpectVec3Near(UniformVec3(program, "DiffuseColor"), glm::vec3(0.2f, 0.4f, 0.6f));
  // The test never sets this colour, so the value checked is the material's starting AmbientColor.
  ExpectVec3Near(UniformVec3(program, "AmbientColor"), glm::vec3(0.1f, 0.0f, 0.0f));
  // The box sits directly under the root, so its world matrix equals its own transform matrix.
  ExpectMat4Near(UniformMat4(program, "model_matrix"), box.GetTransform()->GetMatrix());
  ExpectMat4Near(UniformMat4(program, "view_matrix"), view_);
  ExpectMat4Near(UniformMat4(program, "projection_matrix"), projection_);
}

// The renderer does not resend a value its program copy already holds; a changed value, a new
// view and a relinked program must all reach the program all the same.
TEST_F(GLRendererTest, ChangedValuesAndRelinkedProgramsAreUploadedAgain) {
  Box("Box");
  scene_->CreatePointLight("Bulb");
  Material* material = Assets().GetMaterial("Blinn-Phong Material");
  Frame();
  SetChildValue(material->GetInputs(), "DiffuseColor", glm::vec3(0.3f, 0.2f, 0.1f));
  // A new view must be resent even though no material input changed.
  view_ = glm::lookAt(glm::vec3(0, 1, 3), glm::vec3(0), glm::vec3(0, 1, 0));
  Frame();
  const GLuint program = Copy(*material->GetShaderProgram()).GetProgram();
  ExpectVec3Near(UniformVec3(program, "DiffuseColor"), glm::vec3(0.3f, 0.2f, 0.1f));
  ExpectMat4Near(UniformMat4(program, "view_matrix"), view_);
  // The point light is at the world origin, and positions are uploaded in view space, so the
  // expected value is the view applied to the origin.
  ExpectVec3Near(UniformVec3(program, "point_light_position[0]"),
                 glm::vec3(view_ * glm::vec4(0, 0, 0, 1)), 1e-5f);
  // Recompiling the asset's stage relinks the renderer's copy into a new program object, whose
  // uniforms start at zero; and it rebuilds the material's inputs to their initial values.
  ShaderProgram* shader = material->GetShaderProgram();
  // Passing the same source still recompiles the stage; it is the recompile, not a change of text,
  // that relinks the program.
  shader->SetShader("Blinn Phong Frag", shader->GetShaderSource(ShaderType::Fragment),
                    ShaderType::Fragment);
  // Set after SetShader, because the relink rebuilds the inputs and would reset a value set
  // earlier.
  SetChildValue(material->GetInputs(), "Shininess", 7.0);
  Frame();
  const GLuint relinked = Copy(*shader).GetProgram();
  // A new program object is required here; otherwise the checks below would pass on values still
  // held from the previous frame.
  EXPECT_NE(relinked, program);
  EXPECT_FLOAT_EQ(UniformFloat(relinked, "Shininess"), 7.0f);
  // View and projection did not change, yet they must reach the new program. Any record of what
  // was already sent has to belong to the program object, not to the asset.
  ExpectMat4Near(UniformMat4(relinked, "view_matrix"), view_);
  ExpectMat4Near(UniformMat4(relinked, "projection_matrix"), projection_);
  ExpectVec3Near(UniformVec3(relinked, "point_light_position[0]"),
                 glm::vec3(view_ * glm::vec4(0, 0, 0, 1)), 1e-5f);
}

// Materials of one program alternate from object to object; each draw must show its own
// material's values, also after a material's inputs are rebuilt between frames. The walk leaves
// no vertex array bound.
TEST_F(GLRendererTest, ObjectsSharingAProgramShowTheirOwnMaterials) {
  ShaderProgram* unlit = Assets().GetShaderProgram("Unlit Shader");
  ASSERT_NE(unlit, nullptr);
  const glm::vec3 colors[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const glm::vec3 places[3] = {{-0.8f, 0, 0}, {0, 0, 0}, {0.8f, 0, 0}};
  Material* materials[3] = {};
  for (int i = 0; i < 3; ++i) {
    materials[i] = Assets().CreateMaterial("Unlit " + std::to_string(i), false);
    // All three materials share one program, so each draw must upload its own Color over the
    // previous material's value.
    materials[i]->GetShaderProperty()->Set(unlit);
    SetChildValue(materials[i]->GetInputs(), "Color", colors[i]);
    SceneObject& box = Box("Box " + std::to_string(i), places[i]);
    box.GetTransform()->scale_.Set(glm::vec3(0.5f));
    SetMaterial(box, materials[i]);
  }
  Frame();
  // Projecting a box's centre at z = 0 still lands inside its front face; 1e-3 allows for rounding
  // in the unlit shading.
  for (int i = 0; i < 3; ++i) ExpectVec3Near(glm::vec3(PixelAt(places[i])), colors[i], 1e-3f);
  GLint bound = -1;
  // A non-zero binding here would mean the walk leaves a vertex array bound for whatever code
  // draws next.
  gl()->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
  EXPECT_EQ(bound, 0);

  // A new program for the middle material rebuilds its inputs; the new "Color" counts.
  ShaderProgram* copy = Assets().CreateShaderProgram("Unlit Copy", false);
  copy->SetShader("v", unlit->GetShaderSource(ShaderType::Vertex), ShaderType::Vertex);
  copy->SetShader("f", unlit->GetShaderSource(ShaderType::Fragment), ShaderType::Fragment);
  // Only the middle material changes program. Color is set after the switch, since switching
  // rebuilds that material's inputs.
  materials[1]->GetShaderProperty()->Set(copy);
  SetChildValue(materials[1]->GetInputs(), "Color", glm::vec3(1, 1, 0));
  Frame();
  // The neighbours keep the old program and their own colours after the middle material moves to
  // the new one.
  ExpectVec3Near(glm::vec3(PixelAt(places[0])), colors[0], 1e-3f);
  ExpectVec3Near(glm::vec3(PixelAt(places[1])), glm::vec3(1, 1, 0), 1e-3f);
  ExpectVec3Near(glm::vec3(PixelAt(places[2])), colors[2], 1e-3f);
}

TEST_F(GLRendererTest, ScreenSizeAndObjectIdGoToTheirUniforms) {
  ShaderProgram* shader = Assets().CreateShaderProgram("Screen", false);
  // The vertex stage uses only model_matrix, so the box lands in clip space untransformed by view
  // or projection; the test reads uniforms, not pixels.
  shader->SetShader("v",
                    "#version 400 core\nlayout(location = 0) in vec3 position;\n"
                    "uniform mat4 model_matrix;\nvoid main() { gl_Position = model_matrix * "
                    "vec4(position, 1.0); }\n",
                    ShaderType::Vertex);
  // The fragment stage declares the screen size and object_id, so the renderer must find and set
  // all three.
  shader->SetShader("f",
                    "#version 400 core\nuniform float screen_width;\nuniform float "
                    "screen_height;\nuniform int object_id;\nout vec4 c;\nvoid main() { c = "
                    "vec4(screen_width, screen_height, float(object_id), 1.0); }\n",
                    ShaderType::Fragment);
  Material* material = Assets().CreateMaterial("Screen", false);
  material->GetShaderProperty()->Set(shader);
  SceneObject& box = Box("Box");
  SetMaterial(box, material);
  Frame();
  const GLuint program = Copy(*shader).GetProgram();
  EXPECT_FLOAT_EQ(UniformFloat(program, "screen_width"), static_cast<float>(kSize));
  EXPECT_FLOAT_EQ(UniformFloat(program, "screen_height"), static_cast<float>(kSize));
  // object_id receives the object's uid, the same value that the picking pass encodes in alpha.
  EXPECT_EQ(UniformInt(program, "object_id"), static_cast<GLint>(box.GetUID()));
}

// Five point lights with distinct colours and attenuations, of which some are disabled.
struct PointLightSlotCase {
  // Number of point lights to create, indexed 0 to lights - 1.
  int lights;
  // Indices of lights disabled after creation, before Setup.
  std::vector<int> disabled;
  std::vector<int> expected_slots;  // light index per slot; the rest of the slots are zero
};

TEST_F(GLRendererTest, PointLightSlotsFillInListOrderSkippingDisabledOnes) {
  // Four slots exist. With five lights and none disabled, light 4 is dropped; a disabled light is
  // skipped and later lights move up, so {3, {1}} fills slots 0 and 1 with lights 0 and 2.
  const PointLightSlotCase cases[] = {
      {5, {0}, {1, 2, 3, 4}},
      {2, {0}, {1}},
      {5, {}, {0, 1, 2, 3}},
      {3, {1}, {0, 2}},
  };
  for (const PointLightSlotCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lights << " lights");
    // A fresh scene for each case, so lights from earlier cases do not add up; the renderer is
    // kept on purpose.
    scene_ = std::make_unique<Scene>("Lights", factory_);
    Material* material = Assets().GetMaterial("Blinn-Phong Material");
    std::vector<SceneObject*> lights;
    for (int i = 0; i < c.lights; ++i) {
      SceneObject* object = scene_->CreatePointLight("Light " + std::to_string(i));
      // Each light's values scale with i + 1, so a slot's contents name the light. Light 2, for
      // example, sits at (2, 4, -1) with diffuse (0.3, 0, 0) and attenuations 0.03, 0.06 and 0.09.
      object->GetTransform()->translation_.Set(glm::vec3(i, 2.0f * i, -1.0f));
      auto* light = object->GetComponent<PointLight>(ComponentType::Light);
      light->diffuse_.Set(glm::vec3(0.1f * (i + 1), 0.0f, 0.0f));
      light->specular_.Set(glm::vec3(0.0f, 0.1f * (i + 1), 0.0f));
      light->ambient_.Set(glm::vec3(0.0f, 0.0f, 0.1f * (i + 1)));
      light->const_atten_.Set(0.01 * (i + 1));
      light->linear_atten_.Set(0.02 * (i + 1));
      light->quad_atten_.Set(0.03 * (i + 1));
      lights.push_back(object);
    }
    for (int i : c.disabled) lights[i]->SetEnabled(false);
    renderer_->Setup(*scene_);
    // The list built by Setup leaves out the lights disabled before it ran.
    EXPECT_EQ(renderer_->GetPointLights().size(), static_cast<size_t>(c.lights - c.disabled.size()));
    renderer_->RenderNode(Root(), view_, projection_, glm::vec2(kSize));
    GLShaderProgram& copy = Copy(*material->GetShaderProgram());
    // Called directly, to upload the Blinn-Phong program's light slots after the walk has run.
    renderer_->SetUniforms(copy, *material);
    const GLuint program = copy.GetProgram();
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE(testing::Message() << "slot " << slot);
      const std::string index = "[" + std::to_string(slot) + "]";
      glm::vec3 diffuse(0), specular(0), ambient(0), position(0);
      float atten[3] = {0, 0, 0};
      // Slots past the expected ones must read zero, so a light from an earlier case or frame
      // cannot linger in them.
      if (slot < static_cast<int>(c.expected_slots.size())) {
        const int i = c.expected_slots[slot];
        const float k = 0.1f * (i + 1);
        diffuse = glm::vec3(k, 0, 0);
        specular = glm::vec3(0, k, 0);
        ambient = glm::vec3(0, 0, k);
        // Positions are compared in view space, as the renderer uploads them.
        position = glm::vec3(view_ * glm::vec4(i, 2.0f * i, -1.0f, 1.0f));
        atten[0] = 0.01f * (i + 1);
        atten[1] = 0.02f * (i + 1);
        atten[2] = 0.03f * (i + 1);
      }
      ExpectVec3Near(UniformVec3(program, "point_light_diffuse" + index), diffuse);
      ExpectVec3Near(UniformVec3(program, "point_light_specular" + index), specular);
      ExpectVec3Near(UniformVec3(program, "point_light_ambient" + index), ambient);
      ExpectVec3Near(UniformVec3(program, "point_light_position" + index), position, 1e-4f);
      EXPECT_NEAR(UniformFloat(program, "point_light_atten_const" + index), atten[0], 1e-6f);
      EXPECT_NEAR(UniformFloat(program, "point_light_atten_linear" + index), atten[1], 1e-6f);
      EXPECT_NEAR(UniformFloat(program, "point_light_atten_quad" + index), atten[2], 1e-6f);
    }
  }
}

TEST_F(GLRendererTest, LightDisabledAfterSetupIsSkippedAtUpload) {
  SceneObject* first = scene_->CreatePointLight("First");
  SceneObject* second = scene_->CreatePointLight("Second");
  second->GetComponent<PointLight>(ComponentType::Light)->diffuse_.Set(glm::vec3(0.5f));
  renderer_->Setup(*scene_);
  ASSERT_EQ(renderer_->GetPointLights().size(), 2u);
  // Disabled after Setup, so the renderer's list still holds it; the upload must check the flag
  // itself, which moves Second into slot 0.
  first->SetEnabled(false);
  Material* material = Assets().GetMaterial("Blinn-Phong Material");
  GLShaderProgram& copy = Copy(*material->GetShaderProgram());
  renderer_->SetUniforms(copy, *material);
  ExpectVec3Near(UniformVec3(copy.GetProgram(), "point_light_diffuse[0]"), glm::vec3(0.5f));
  ExpectVec3Near(UniformVec3(copy.GetProgram(), "point_light_diffuse[1]"), glm::vec3(0.0f));
}

TEST_F(GLRendererTest, DirectionalLightDirectionIsTheViewSpaceMinusYUnnormalised) {
  SceneObject* parent = scene_->CreateSceneObject("Scaled");
  SceneObject* sun = scene_->CreateDirectionalLight("Sun");
  // The rotation turns the light's local -Y to -Z before the parent's scale applies.
  sun->GetTransform()->rotation_.Set(glm::vec3(90, 0, 0));
  scene_->ReparentSceneObject(sun->GetUID(), parent->GetUID());
  parent->GetTransform()->scale_.Set(glm::vec3(2.0f));
  sun->GetComponent<DirectionalLight>(ComponentType::Light)->diffuse_.Set(glm::vec3(0.3f));
  // The view becomes a pure 90 degree turn about Y, so the expected direction differs from its
  // world value and the view transform is exercised.
  view_ = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
  Frame();
  Material* material = Assets().GetMaterial("Blinn-Phong Material");
  GLShaderProgram& copy = Copy(*material->GetShaderProgram());
  renderer_->SetUniforms(copy, *material);
  // Local -Y turned by 90 degrees about X is -Z, scaled by 2, then turned by the view.
  const glm::vec3 expected(view_ * glm::vec4(0, 0, -2, 0));
  ExpectVec3Near(UniformVec3(copy.GetProgram(), "dir_light_direction[0]"), expected, 1e-5f);
  // The length of 2 shows that the parent's scale carries through and that the direction is not
  // normalised.
  EXPECT_NEAR(glm::length(UniformVec3(copy.GetProgram(), "dir_light_direction[0]")), 2.0f, 1e-5f);
  ExpectVec3Near(UniformVec3(copy.GetProgram(), "dir_light_diffuse[0]"), glm::vec3(0.3f));
  ExpectVec3Near(UniformVec3(copy.GetProgram(), "dir_light_diffuse[1]"), glm::vec3(0.0f));
}

TEST_F(GLRendererTest, ProgramWithoutLightUniformsUploadsNoLightsAndLogsNothing) {
  scene_->CreateDirectionalLight("Sun");
  scene_->CreatePointLight("Bulb");
  renderer_->Setup(*scene_);
  Material* unlit = Assets().GetMaterial("Unlit Material");
  // The unlit program has no light uniforms. Uploading to it with lights in the scene must neither
  // fail nor log an error.
  renderer_->SetUniforms(Copy(*unlit->GetShaderProgram()), *unlit);
  for (const auto& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
}

TEST_F(GLRendererTest, TextureInputsTakeConsecutiveUnitsAndTheDefaultTextureFillsGaps) {
  ShaderProgram* shader = Assets().CreateShaderProgram("Two Textures", false);
  shader->SetShader("v",
                    "#version 400 core\nlayout(location = 0) in vec3 position;\nvoid main() { "
                    "gl_Position = vec4(position, 1.0); }\n",
                    ShaderType::Vertex);
  shader->SetShader("f",
                    "#version 400 core\nuniform sampler2D a_tex;\nuniform sampler2D b_tex;\nout "
                    "vec4 c;\nvoid main() { c = texture(a_tex, vec2(0.5)) + texture(b_tex, "
                    "vec2(0.5)); }\n",
                    ShaderType::Fragment);
  Material* material = Assets().CreateMaterial("Two Textures", false);
  material->GetShaderProperty()->Set(shader);
  Texture* checkers = Assets().GetTexture("Checkers Texture");
  // Only b_tex is set; a_tex is left without a texture, to test how a gap is filled.
  SetChildValue(material->GetInputs(), "b_tex", checkers);
  GLShaderProgram& copy = Copy(*shader);
  // Besides reading, this changes the active texture unit as a side effect.
  const auto bound = [this](GLenum unit) {
    gl()->glActiveTexture(unit);
    GLint texture = -1;
    gl()->glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return static_cast<GLuint>(texture);
  };
  // Both units start out unbound, so a binding left over from earlier GL work cannot pass the
  // checks by chance.
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
    gl()->glActiveTexture(unit);
    gl()->glBindTexture(GL_TEXTURE_2D, 0);
  }
  renderer_->SetUniforms(copy, *material);
  // Samplers take units in the order the inputs are listed, a_tex unit 0 and b_tex unit 1, whether
  // or not a texture is set.
  EXPECT_EQ(UniformInt(copy.GetProgram(), "a_tex"), 0);
  EXPECT_EQ(UniformInt(copy.GetProgram(), "b_tex"), 1);
  const GLuint checkers_copy = renderer_->GetResourceManager().GetGLTexture2D(*checkers).GetTexture();
  EXPECT_EQ(bound(GL_TEXTURE0), 0u) << "a_tex names no texture and there is no default";
  EXPECT_EQ(bound(GL_TEXTURE1), checkers_copy);

  // Once a default texture is set, it fills the unit of the input that names none, while b_tex
  // keeps its own texture.
  renderer_->default_texture_ = Assets().GetDefaultTexture();
  renderer_->SetUniforms(copy, *material);
  EXPECT_EQ(bound(GL_TEXTURE0),
            renderer_->GetResourceManager().GetGLTexture2D(*Assets().GetDefaultTexture()).GetTexture());
  EXPECT_EQ(bound(GL_TEXTURE1), checkers_copy);
}

// A material whose two textures have no GPU copies yet: the second copy is made while the first
// texture is already bound, and the very first frame must still sample both.
TEST_F(GLRendererTest, MaterialWithTwoNewTexturesIsRightOnTheFirstFrame) {
  ShaderProgram* shader = Assets().CreateShaderProgram("Two Colours", false);
  // The vertex stage ignores every matrix and scales the cube by 4, so the whole view is covered
  // and the centre pixel is the box's.
  shader->SetShader("v",
                    "#version 400 core\nlayout(location = 0) in vec3 position;\nvoid main() { "
                    "gl_Position = vec4(position.xy * 4.0, 0.0, 1.0); }\n",
                    ShaderType::Vertex);
  shader->SetShader("f",
                    "#version 400 core\nuniform sampler2D a_tex;\nuniform sampler2D b_tex;\nout "
                    "vec4 c;\nvoid main() { c = vec4(texture(a_tex, vec2(0.5)).r, "
                    "texture(b_tex, vec2(0.5)).g, 0.0, 1.0); }\n",
                    ShaderType::Fragment);
  Material* material = Assets().CreateMaterial("Two Colours", false);
  material->GetShaderProperty()->Set(shader);
  const unsigned char red[4] = {255, 0, 0, 255};
  const unsigned char green[4] = {0, 255, 0, 255};
  // Textures on the stack, each 1 x 1. Red and green channels of 0 or 255 read back as exactly 0
  // and 1, so exact equality holds.
  Texture red_texture("red", 1, 1, red);
  Texture green_texture("green", 1, 1, green);
  SetChildValue(material->GetInputs(), "a_tex", &red_texture);
  SetChildValue(material->GetInputs(), "b_tex", &green_texture);
  SetMaterial(Box("Cover"), material);

  Frame();
  // Red from a_tex plus green from b_tex gives (1, 1, 0, 1), and only if both units hold the right
  // texture on this first frame.
  EXPECT_EQ(Pixel(kSize / 2, kSize / 2), glm::vec4(1, 1, 0, 1));
  // The second frame runs with both copies already made, to check that it gives the same result.
  Frame();
  EXPECT_EQ(Pixel(kSize / 2, kSize / 2), glm::vec4(1, 1, 0, 1));
  // Without this, scene_ would live until TearDown, after the local textures have already been
  // destroyed.
  scene_.reset();  // its material refers to the two textures
}

// A shape rebuilds its mesh on every change of a setting: the renderer frees the copy of the
// mesh it replaced on the next frame, so the cache and the live vertex arrays stay flat.
TEST_F(GLRendererTest, ShapeRebuildsKeepTheCacheFlat) {
  SceneObject* ball = scene_->CreateSphere("Ball");
  auto* sphere = ball->GetComponent<Sphere>(ComponentType::Geometry);
  ASSERT_NE(sphere, nullptr);
  // Counts the vertex array names from 1 to 511 that exist in the context, a measure of how many
  // vertex arrays the renderer holds.
  const auto live_vertex_arrays = [this] {
    int live = 0;
    for (GLuint name = 1; name < 512; ++name) live += gl()->glIsVertexArray(name) ? 1 : 0;
    return live;
  };
  Frame();
  const GLResourceManager& cache = renderer_->GetResourceManager();
  const std::size_t meshes = cache.GetMeshCount();
  const int live = live_vertex_arrays();
  for (int i = 0; i < 100; ++i) {
    // Each step sets a new roundness, from 0.1 to 0.397, so every frame has a new mesh to copy.
    sphere->roundness_.Set(0.1 + 0.003 * i);
    Frame();
  }
  EXPECT_EQ(cache.GetMeshCount(), meshes);
  // Zero means the replaced copies are already freed, not merely waiting to be freed.
  EXPECT_EQ(cache.GetReleasedCount(), 0u);
  EXPECT_EQ(live_vertex_arrays(), live);
}

// ---------------------------------------------------------------------------------------------
// Frame state.

TEST_F(GLRendererTest, RenderModeSetsPolygonModeAndPointSize) {
  struct ModeCase {
    int mode;
    GLint expected_polygon_mode;
    float expected_point_size;
  };
  // Mode 0 gives fill, 1 line and 2 point. The out-of-range modes 3 and -1 each follow a case with
  // the same expected polygon mode. Point size is 3 in every case, although it starts at 1, so
  // Setup sets it whatever the mode.
  const ModeCase cases[] = {{2, GL_POINT, 3.0f}, {1, GL_LINE, 3.0f}, {0, GL_FILL, 3.0f},
                            {3, GL_FILL, 3.0f},  {1, GL_LINE, 3.0f}, {-1, GL_LINE, 3.0f}};
  gl()->glPointSize(1.0f);
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    renderer_->render_mode_ = c.mode;
    renderer_->Setup(*scene_);
    GLint polygon_mode[2] = {0, 0};
    gl()->glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
    EXPECT_EQ(polygon_mode[0], c.expected_polygon_mode);
    GLfloat point_size = 0.0f;
    gl()->glGetFloatv(GL_POINT_SIZE, &point_size);
    EXPECT_EQ(point_size, c.expected_point_size);
  }
  // Leaves fill mode set, so the context ends the test as it does in other tests.
  renderer_->render_mode_ = 0;
  renderer_->Setup(*scene_);
}

TEST_F(GLRendererTest, ClearSetsTheFrameState) {
  // Each of these is turned off first, so the checks show that Clear turns them on rather than
  // finding them already on.
  gl()->glDisable(GL_DEPTH_TEST);
  gl()->glDisable(GL_BLEND);
  gl()->glDisable(GL_CULL_FACE);
  renderer_->Clear();
  EXPECT_TRUE(gl()->glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(gl()->glIsEnabled(GL_BLEND));
  EXPECT_TRUE(gl()->glIsEnabled(GL_CULL_FACE));
  GLint cull = 0;
  gl()->glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(cull, GL_BACK);
  const glm::vec4 c = Pixel(0, 0);
  // Exact equality holds because the target stores the clear value as a float without quantising.
  EXPECT_EQ(c, kClearColor);
}

// ---------------------------------------------------------------------------------------------
// Failures.

struct BrokenObjectCase {
  const char* name;
  std::function<void(Scene&, SceneObject&)> break_it;
  // Appended to the object's name "Broken" to form the exact text of the expected error line.
  std::string message_suffix;
};

class BrokenObjects : public GLRendererTest,
                      public ::testing::WithParamInterface<BrokenObjectCase> {};

void PrintTo(const BrokenObjectCase& broken, std::ostream* os) { *os << broken.name; }

const BrokenObjectCase kBrokenCases[] = {
    {"MeshRendererWithoutGeometry",
     [](Scene&, SceneObject& object) { object.AddComponent<MeshRenderer>(); },
     " does not have a Geometry component to render"},
    {"GeometryWithoutMesh",
     [](Scene& scene, SceneObject& object) {
       object.AddComponent<Geometry>();
       object.AddComponent<MeshRenderer>()->material_.Set(
           scene.GetAssetManager().GetDefaultMaterial());
     },
     "'s Geometry does not have a Mesh"},
    {"MeshRendererWithoutMaterial",
     [](Scene& scene, SceneObject& object) {
       object.AddComponent<Geometry>()->mesh_property_.Set(
           scene.GetAssetManager().GetMesh("Cube"));
       object.AddComponent<MeshRenderer>();
     },
     "'s Mesh Renderer material does not have a shader program"},
    {"ParticleSystemWithoutGeometry",
     [](Scene&, SceneObject& object) { object.AddComponent<ParticleSystem>(); },
     " does not have a Geometry component to render"},
    {"ParticleSystemWithoutMaterial",
     [](Scene& scene, SceneObject& object) {
       object.AddComponent<Geometry>()->mesh_property_.Set(
           scene.GetAssetManager().GetMesh("Cube"));
       object.AddComponent<ParticleSystem>();
     },
     "'s Mesh Renderer material does not have a shader program"},
};

// The broken object sits left, scaled; its child sits right of it, its later sibling above. The
// broken object also carries a camera, whose gizmo must not be drawn after the failure.
TEST_P(BrokenObjects, AreLoggedAndTheRestOfTheTreeStillDraws) {
  SceneObject* broken = scene_->CreateSceneObject("Broken");
  broken->GetTransform()->translation_.Set(glm::vec3(-0.6f, -0.6f, 0));
  broken->GetTransform()->scale_.Set(glm::vec3(0.5f));
  GetParam().break_it(*scene_, *broken);
  // The camera is added after the break, so its gizmo would be drawn after the failing component
  // if the walk carried on with the broken object.
  broken->AddComponent<Camera>();
  SceneObject& child = Box("Child", glm::vec3(0.6f, -0.6f, 0));
  child.GetTransform()->scale_.Set(glm::vec3(0.5f));
  // The child is placed under the broken object, so the walk must still go down into it after the
  // failure.
  scene_->ReparentSceneObject(child.GetUID(), broken->GetUID());
  SceneObject& sibling = Box("Sibling", glm::vec3(0.0f, 0.6f, 0));
  sibling.GetTransform()->scale_.Set(glm::vec3(0.5f));
  SetMaterial(child, Assets().GetDefaultMaterial());
  SetMaterial(sibling, Assets().GetDefaultMaterial());
  Frame();
  EXPECT_TRUE(Logged("Broken" + GetParam().message_suffix, Priority::Error));
  const glm::vec4 pink(1.0f, 0.28f, 0.95f, 1.0f);
  // The child is drawn where its world matrix puts it: the walk's matrices survived the throw.
  EXPECT_EQ(PixelAt(glm::vec3(0.6f, -0.6f, 0.25f)), pink);
  EXPECT_EQ(PixelAt(glm::vec3(0.0f, 0.6f, 0.25f)), pink);
  // The broken object's own place stays at the clear colour: nothing was drawn for it.
  EXPECT_EQ(PixelAt(glm::vec3(-0.6f, -0.6f, 0.25f)), kClearColor);
  // The camera mesh is created on first use, so its absence shows that the camera gizmo was never
  // drawn.
  for (Mesh* mesh : Assets().GetMeshes()) EXPECT_NE(mesh->GetName(), "__CameraMesh__");
}

INSTANTIATE_TEST_SUITE_P(, BrokenObjects, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenObjectCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Picking passes.

// A line mesh of horizontal segments covering the middle of the view.
SceneObject& MakeLines(Scene& scene, const std::string& name) {
  // A line-type mesh; the material given below is Red, so the lines are drawn in an ordinary pass.
  Mesh* mesh = scene.GetAssetManager().CreateMesh(name + " Mesh", MeshType::Lines, true, true);
  std::vector<float> positions;
  // Each step adds one segment from x = -0.5 to 0.5 at height y, as two vertices of three floats
  // each.
  for (float y = -0.5f; y <= 0.5f; y += 0.02f) {
    for (float v : {-0.5f, y, 0.0f, 0.5f, y, 0.0f}) positions.push_back(v);
  }
  mesh->SetPositions(positions);
  SceneObject* object = scene.CreateSceneObject(name);
  object->AddComponent<Geometry>()->mesh_property_.Set(mesh);
  object->AddComponent<MeshRenderer>()->material_.Set(
      scene.GetAssetManager().GetMaterial("Red"));
  return *object;
}

TEST_F(GLRendererTest, PickingEncodesTheUidInTheAlphaBits) {
  // Make the next object's uid 5 (uids are process-wide), then carry on where the counter was:
  // no other living object has uid 5, and no later one will.
  const uint64_t saved = SceneObject::uid_counter_;
  while (SceneObject::uid_counter_ < 5) scene_->CreateSceneObject("Filler");
  const uint64_t resume = SceneObject::uid_counter_;
  SceneObject::uid_counter_ = 5;
  SceneObject& box = Box("Five");
  // Resumes from the larger of the two counter values, so the counter never hands out a uid it has
  // already given.
  SceneObject::uid_counter_ = std::max(resume, saved);
  ASSERT_EQ(box.GetUID(), 5u);
  PickingFrame();
  const glm::vec4 centre = Pixel(16, 16);
  // The alpha bits are the uid plus 0x800001, so uid 5 gives 0x800006 (see
  // PickingOverrideFollowsTheInternalAndGizmoRules).
  EXPECT_EQ(Bits(centre.a), 0x800006u);
  // RGB is the view-space position of the front face, at z = 0.5 - 3.
  EXPECT_NEAR(centre.z, -2.5f, 1e-3f);
  // A corner pixel with no object keeps the zero clear in every channel.
  EXPECT_EQ(Pixel(1, 1), glm::vec4(0.0f));
  EXPECT_EQ(Assets().GetMaterial(kPicking)->GetInputs()->GetProperty("object_id") != nullptr,
            true);
}

// A renderer kept from pass to pass draws what a new one draws while the tree changes between
// the passes, in the ordinary and in the picking pass: objects added, disabled and enabled,
// moved under another, moved, their matrix forced, deleted, components removed and added,
// names changed under a filter, and walks from a subtree and from below a disabled object.
TEST_F(GLRendererTest, KeptRendererDrawsWhatANewOneDrawsWhileTheTreeChanges) {
  // Mirrors Clear, Setup, the picking setup and RenderNode for any renderer, and returns the whole
  // target, so a kept renderer and a fresh one can be compared.
  const auto draw = [this](GLRenderer& renderer, SceneObject& node, bool picking) {
    renderer.Clear();
    renderer.Setup(*scene_);
    if (picking) {
      gl()->glDisable(GL_BLEND);
      gl()->glClearColor(0, 0, 0, 0);
      gl()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      renderer.override_material_ = Assets().GetMaterial(kPicking);
    }
    renderer.RenderNode(node, view_, projection_, glm::vec2(kSize, kSize));
    // Reset after every draw, so that a picking draw does not carry its override into the next
    // ordinary one.
    renderer.override_material_ = nullptr;
    std::vector<float> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
    gl()->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
  };
  SceneObject* a = &Box("A", glm::vec3(-0.6f, 0.0f, 0.0f));
  SceneObject* b = &Box("B", glm::vec3(0.6f, 0.0f, 0.0f));
  SceneObject* c = nullptr;
  SceneObject* d = nullptr;
  SceneObject* e = nullptr;
  // The walk starts from the root until the last two steps move the start to a subtree.
  SceneObject* start = &Root();
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"first pass", [] {}},
      {"object added", [&] { c = &Box("C", glm::vec3(0.0f, 0.6f, 0.0f)); }},
      {"object disabled", [&] { b->SetEnabled(false); }},
      {"object enabled again", [&] { b->SetEnabled(true); }},
      {"object moved under another",
       [&] {
         scene_->ReparentSceneObject(b->GetUID(), a->GetUID());
         a->GetTransform()->translation_.Set(glm::vec3(-0.3f, -0.4f, 0.0f));
       }},
      {"object moved", [&] { c->GetTransform()->translation_.Set(glm::vec3(0.2f, 0.5f, 0)); }},
      {"matrix forced",
       [&] {
         // ForceMatrix replaces the transform's matrix directly instead of going through its
         // translation, rotation and scale.
         a->GetTransform()->ForceMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, -0.5f, 0)));
       }},
      {"component removed", [&] { c->RemoveComponent(ComponentType::MeshRenderer); }},
      {"light added", [&] { c->AddComponent<PointLight>(); }},
      {"objects deleted",
       [&] {
         // A is deleted together with B, which was placed under A earlier; later steps therefore
         // only use C, D and E.
         scene_->DeleteSceneObject(a->GetUID());
         d = &Box("D", glm::vec3(0.5f, -0.5f, 0.0f));
         e = &Box("E", glm::vec3(-0.5f, 0.5f, 0.0f));
         scene_->ReparentSceneObject(e->GetUID(), d->GetUID());
       }},
      {"renamed under a filter",
       [&] {
         // The filter is set on the kept renderer; the fresh one copies it before drawing.
         renderer_->name_filter_ = "Box";
         d->SetName("Box D");
       }},
      {"filter cleared", [&] { renderer_->name_filter_.clear(); }},
      {"walk from a subtree", [&] { start = d; }},
      {"walk from below a disabled object", [&] {
         start = e;
         d->SetEnabled(false);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    for (bool picking : {false, true}) {
      SCOPED_TRACE(picking ? "picking" : "ordinary");
      const std::vector<float> kept = draw(*renderer_, *start, picking);
      // A new renderer for every pass serves as the reference: it has no cached state, so any
      // difference shows state kept from earlier passes.
      GLRenderer fresh;
      fresh.name_filter_ = renderer_->name_filter_;
      const std::vector<float> made = draw(fresh, *start, picking);
      std::size_t differing = 0;
      // Bit comparison catches even a one-ulp difference, which a tolerance would hide.
      for (std::size_t i = 0; i < kept.size(); ++i) differing += Bits(kept[i]) != Bits(made[i]);
      EXPECT_EQ(differing, 0u);
      EXPECT_TRUE(renderer_->GetModelStack().empty());
    }
  }
}

// In the picking pass nothing but solid surfaces of objects lands in the buffer: line meshes
// and every line gizmo leave A at 0, although each of them draws in an ordinary pass.
struct NoPickCase {
  // Used as the suite's parameter name.
  const char* name;
  // Builds one non-solid thing into an otherwise empty scene.
  std::function<void(Scene&)> build;
};

class NotPickable : public GLRendererTest, public ::testing::WithParamInterface<NoPickCase> {};

// Prints the parameter by its case name in gtest's output.
void PrintTo(const NoPickCase& c, std::ostream* os) { *os << c.name; }

const NoPickCase kNoPickCases[] = {
    {"LineMesh", [](Scene& scene) { MakeLines(scene, "Lines"); }},
    {"CameraGizmo",
     [](Scene& scene) {
       scene.CreateCamera("Camera")->GetTransform()->translation_.Set(glm::vec3(0, 0, 1));
     }},
    {"PointLightGizmo",
     [](Scene& scene) {
       scene.CreatePointLight("Bulb")->GetTransform()->scale_.Set(glm::vec3(8.0f));
     }},
    {"DirectionalLightGizmo",
     [](Scene& scene) {
       SceneObject* sun = scene.CreateDirectionalLight("Sun");
       sun->GetTransform()->scale_.Set(glm::vec3(4.0f));
       sun->GetTransform()->rotation_.Set(glm::vec3(0, 0, 10));
     }},
    {"SphereColliderGizmo", [](Scene& scene) { scene.CreateSphereCollider("Ball"); }},
    {"PlaneColliderGizmo", [](Scene& scene) { scene.CreatePlaneCollider("Wall"); }},
};

TEST_P(NotPickable, LeavesAlphaZeroInThePickingPass) {
  GetParam().build(*scene_);
  Frame();
  // First shows that something is drawn at all in an ordinary frame, so the picking check below
  // cannot pass just because the thing was never visible.
  int drawn = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) drawn += Pixel(x, y) != kClearColor ? 1 : 0;
  }
  EXPECT_GT(drawn, 0) << "drawn in the ordinary pass";
  PickingFrame();
  for (int y = 0; y < kSize; ++y) {
    // ASSERT stops at the first offending pixel instead of reporting up to 1024 of them.
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(Pixel(x, y).a, 0.0f) << x << ", " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(, NotPickable, ::testing::ValuesIn(kNoPickCases),
                         [](const ::testing::TestParamInfo<NoPickCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(GLRendererTest, LineMeshIsDrawnUnderAnOverrideWithoutMousePrefix) {
  MakeLines(*scene_, "Lines");
  // The Green material's name lacks the "_mouse" prefix that the picking material's name has, and
  // under such an override the line mesh is drawn.
  renderer_->override_material_ = Assets().GetMaterial("Green");
  Frame();
  int green = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // A pixel counts as green within 1e-3; a count above zero is enough, as the lines cover only
      // part of the view.
      green += glm::distance(Pixel(x, y), glm::vec4(0.13f, 0.7f, 0.3f, 1.0f)) < 1e-3f ? 1 : 0;
    }
  }
  EXPECT_GT(green, 0);
}

// Which material an object gets in the picking pass, by its internal flag and name.
TEST_F(GLRendererTest, PickingOverrideFollowsTheInternalAndGizmoRules) {
  struct Case {
    const char* name;
    bool internal;
    bool picked;  // drawn with the picking override; else with its own (pink) material
  };
  // Ordinary objects always take the override. Internal objects take it only if their names start
  // with "_gizmo"; otherwise they keep their own pink material.
  const Case cases[] = {
      {"Box", false, true},
      {"_gizmo Translator", true, true},
      {"Grid piece", true, false},
      {"_gizmo but ordinary", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so boxes from earlier cases do not overlap the centre pixel.
    scene_ = std::make_unique<Scene>("Picking", factory_);
    SceneObject& box = Box(c.name);
    SetMaterial(box, Assets().GetDefaultMaterial());
    box.SetInternal(c.internal);
    PickingFrame();
    const glm::vec4 centre = Pixel(16, 16);
    if (c.picked) {
      // The same encoding as in PickingEncodesTheUidInTheAlphaBits: the uid plus 0x800001.
      EXPECT_EQ(Bits(centre.a), static_cast<uint32_t>(box.GetUID()) + 0x800001u);
    } else {
      EXPECT_EQ(centre, glm::vec4(1.0f, 0.28f, 0.95f, 1.0f));
    }
  }
}

TEST_F(GLRendererTest, ParticleIsPickedAsItsEmitter) {
  SceneObject* emitter = scene_->CreateParticleSystem("Fountain");
  // The emitter sits to the left; its one particle was emitted at the world origin.
  emitter->GetTransform()->translation_.Set(glm::vec3(-1.0f, 0, 0));
  auto* particles = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  // Starting the simulation before emitting yields exactly one particle, which the assert below
  // checks.
  particles->StartSimulation();
  particles->EmitParticles();
  ASSERT_EQ(particles->GetParticles().size(), 1u);
  SceneObject& box = Box("Box", glm::vec3(0.8f, 0, 0));
  box.GetTransform()->scale_.Set(glm::vec3(0.4f));

  Frame();
  const glm::vec4 lit = Pixel(16, 16);
  // A lit surface is opaque, so alpha 1 shows that the particle was drawn in the ordinary frame.
  EXPECT_EQ(lit.a, 1.0f) << "drawn with its own Blinn-Phong material";

  PickingFrame();
  // The particle at the centre encodes its emitter's uid, not an id of its own.
  EXPECT_EQ(Bits(Pixel(16, 16).a), static_cast<uint32_t>(emitter->GetUID()) + 0x800001u);
  EXPECT_EQ(Bits(PixelAt(glm::vec3(0.8f, 0, 0.2f)).a),
            static_cast<uint32_t>(box.GetUID()) + 0x800001u);
  // The emitter object itself has no mesh renderer: nothing is drawn where it stands.
  EXPECT_EQ(PixelAt(glm::vec3(-1.0f, 0.0f, 0.0f)).a, 0.0f);
}

TEST_F(GLRendererTest, ParticlesAreDrawnAtTheirWorldPositionsWithTheirRotation) {
  SceneObject* emitter = scene_->CreateParticleSystem("Fountain");
  emitter->GetTransform()->scale_.Set(glm::vec3(5.0f));  // not applied to particles
  auto* particles = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  particles->StartSimulation();
  // The emission transform is set directly, so the particle starts at (0.5, 0.25, 0) whatever the
  // object's own transform.
  particles->UpdateModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.25f, 0)));
  particles->EmitParticles();
  // Rotation is in degrees per axis; the expected matrix below shows the order as T x Rz x Ry x
  // Rx, so X is applied to the mesh first.
  particles->GetParticles()[0]->rotation = glm::vec3(10, 20, 30);
  Frame();
  const GLuint program =
      Copy(*Assets().GetMaterial("Blinn-Phong Material")->GetShaderProgram()).GetProgram();
  const glm::mat4 identity(1.0f);
  const glm::mat4 expected = glm::translate(identity, glm::vec3(0.5f, 0.25f, 0)) *
                             glm::rotate(identity, glm::radians(30.0f), glm::vec3(0, 0, 1)) *
                             glm::rotate(identity, glm::radians(20.0f), glm::vec3(0, 1, 0)) *
                             glm::rotate(identity, glm::radians(10.0f), glm::vec3(1, 0, 0));
  // The particle is the last object drawn with the Blinn-Phong material, so the uniform holds its
  // model matrix.
  ExpectMat4Near(UniformMat4(program, "model_matrix"), expected);
}

TEST_F(GLRendererTest, ParticleSystemWithoutParticlesDrawsNothing) {
  scene_->CreateParticleSystem("Idle");
  Frame();
  // An emitter with no particles must draw nothing, including a mesh at its own place.
  EXPECT_EQ(Pixel(16, 16), kClearColor);
}

// ---------------------------------------------------------------------------------------------
// Gizmos.

Mesh* FindMesh(AssetManager& assets, const std::string& name) {
  // Linear search by name; returns nullptr if no mesh has that name.
  for (Mesh* mesh : assets.GetMeshes()) {
    if (mesh->GetName() == name) return mesh;
  }
  return nullptr;
}

TEST_F(GLRendererTest, GizmoMeshesAreCreatedOnFirstUseHiddenAndUnsaved) {
  EXPECT_EQ(FindMesh(Assets(), "__CameraMesh__"), nullptr);
  SceneObject* camera = scene_->CreateCamera("Camera");
  auto* component = camera->GetComponent<Camera>(ComponentType::Camera);
  // Setting the render size is expected to shape the frustum mesh checked below.
  component->render_width_.Set(1920);
  component->render_height_.Set(1080);
  scene_->CreatePointLight("Bulb");
  scene_->CreateSphereCollider("Ball");
  PickingFrame();
  // A picking pass makes no gizmo, so it never creates a gizmo mesh either.
  EXPECT_EQ(FindMesh(Assets(), "__CameraMesh__"), nullptr) << "no gizmo in a picking pass";
  Frame();
  Frame();  // the second frame finds the meshes made by the first
  for (const char* name : {"__CameraMesh__", "__LightMesh__", "__ColliderMesh__"}) {
    SCOPED_TRACE(name);
    Mesh* mesh = FindMesh(Assets(), name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetMeshType(), MeshType::Lines);
    // Gizmo meshes are neither saved nor listed, and being lines, they have no triangles.
    EXPECT_TRUE(mesh->IsNotSaved());
    EXPECT_TRUE(mesh->IsHidden());
    EXPECT_TRUE(mesh->GetTriangles().empty());
  }
  const std::vector<float>& frustum = FindMesh(Assets(), "__CameraMesh__")->GetPositions();
  // 48 floats make 16 vertices of three floats each.
  ASSERT_EQ(frustum.size(), 48u);
  EXPECT_NEAR(frustum[3], -0.888889f, 1e-5f);
  EXPECT_NEAR(frustum[9], 0.888889f, 1e-5f);
  EXPECT_EQ(FindMesh(Assets(), "__LightMesh__")->GetPositions().size(), 276u * 3);
  // The collider mesh keeps the outline circle of the last draw.
  EXPECT_EQ(FindMesh(Assets(), "__ColliderMesh__")->GetPositions().size(), 200u * 3);
  auto* color = dynamic_cast<ColorProperty*>(
      Assets().GetMaterial("Unlit Material")->GetInputs()->GetProperty("Color"));
  ASSERT_NE(color, nullptr);
  // After the gizmo draws, the unlit material's Color is left at the gizmo green.
  ExpectVec3Near(glm::vec3(color->Get()), glm::vec3(0.13f, 0.7f, 0.3f));
}

TEST_F(GLRendererTest, DisplaySwitchesHideGizmosButLightsStillLight) {
  scene_->CreateCamera("Camera");
  scene_->CreatePointLight("Bulb");
  scene_->CreatePlaneCollider("Wall");
  renderer_->show_cameras_ = false;
  renderer_->show_lights_ = false;
  renderer_->show_colliders_ = false;
  Frame();
  for (const char* name : {"__CameraMesh__", "__LightMesh__", "__ColliderMesh__"}) {
    EXPECT_EQ(FindMesh(Assets(), name), nullptr) << name;
  }
  // The light still reaches the renderer's list, so hiding a gizmo does not stop the light from
  // lighting.
  EXPECT_EQ(renderer_->GetPointLights().size(), 1u);
}

// The model matrix of the last gizmo draw, read back from the unlit program.
struct PlacementCase {
  const char* name;
  std::function<SceneObject*(Scene&)> build;
  // Expected length of the x, y and z columns: 1 where the scale is dropped, 10 where the parent's
  // scale is kept.
  float column_length;  // of every axis of the last draw's model matrix
};

// Each gizmo object sits under a parent scaled by 10 and moved to (0.5, 0, 0); the model matrix is
// read after the gizmo's draw as the last one with the unlit program.
TEST_F(GLRendererTest, GizmoPlacementKeepsSizeExceptForDirectionalLights) {
  const PlacementCase cases[] = {
      {"point light", [](Scene& s) { return s.CreatePointLight("Bulb"); }, 1.0f},
      {"camera", [](Scene& s) { return s.CreateCamera("Camera"); }, 1.0f},
      {"plane collider", [](Scene& s) { return s.CreatePlaneCollider("Wall"); }, 1.0f},
      {"directional light", [](Scene& s) { return s.CreateDirectionalLight("Sun"); }, 10.0f},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so only one gizmo is drawn and the last upload is its own.
    scene_ = std::make_unique<Scene>("Gizmos", factory_);
    SceneObject* parent = scene_->CreateSceneObject("Parent");
    SceneObject* object = c.build(*scene_);
    object->GetTransform()->rotation_.Set(glm::vec3(0, 0, 30));
    scene_->ReparentSceneObject(object->GetUID(), parent->GetUID());
    parent->GetTransform()->scale_.Set(glm::vec3(10.0f));
    parent->GetTransform()->translation_.Set(glm::vec3(0.5f, 0, 0));
    Frame();
    const GLuint program =
        Copy(*Assets().GetMaterial("Unlit Material")->GetShaderProgram()).GetProgram();
    const glm::mat4 model = UniformMat4(program, "model_matrix");
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(glm::length(glm::vec3(model[axis])), c.column_length, 1e-4f) << axis;
    }
    // The full world matrix, used for the directional light, whose arrows keep the scale.
    const glm::mat4 world = parent->GetTransform()->GetMatrix() * object->GetTransform()->GetMatrix();
    // An exact 1.0 from the table marks the cases whose scale is dropped.
    if (c.column_length == 1.0f) {
      // T x R of the world matrix: rotation 30 degrees about Z, translation (0.5, 0, 0).
      const glm::mat4 expected =
          glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0)), glm::radians(30.0f),
                      glm::vec3(0, 0, 1));
      ExpectMat4Near(model, expected);
    } else {
      // The last of the four arrows: M x T(-0.17320508, 0, 0.1) x Ry(-60).
      const glm::mat4 expected =
          world * glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-0.17320508f, 0, 0.1f)),
                              glm::radians(-60.0f), glm::vec3(0, 1, 0));
      ExpectMat4Near(model, expected);
    }
  }
}

TEST_F(GLRendererTest, SphereColliderOutlineFacesTheViewer) {
  SceneObject* ball = scene_->CreateSphereCollider("Ball");
  ball->GetTransform()->translation_.Set(glm::vec3(0.1f, 0.2f, 0.3f));
  ball->GetTransform()->rotation_.Set(glm::vec3(40, 50, 60));
  ball->GetComponent<SphereCollider>(ComponentType::Collider)->radius_.Set(2.0);
  // The view is turned about a tilted axis (glm normalises it), so an outline that faced only the
  // world's +Z would fail.
  const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(35.0f), glm::vec3(1, 1, 0));
  view_ = turn * view_;
  Frame();
  const GLuint program =
      Copy(*Assets().GetMaterial("Unlit Material")->GetShaderProgram()).GetProgram();
  const glm::mat4 model = UniformMat4(program, "model_matrix");
  // Seen through the view, the outline's plane has no rotation left.
  const glm::mat4 seen = view_ * model;
  const glm::vec3 x = glm::normalize(glm::vec3(seen[0]));
  const glm::vec3 y = glm::normalize(glm::vec3(seen[1]));
  ExpectVec3Near(x, glm::vec3(1, 0, 0), 1e-4f);
  ExpectVec3Near(y, glm::vec3(0, 1, 0), 1e-4f);
  // The translation is kept in world space, without the rotation affecting it.
  ExpectVec3Near(glm::vec3(model[3]), glm::vec3(0.1f, 0.2f, 0.3f), 1e-5f);
  for (float v : FindMesh(Assets(), "__ColliderMesh__")->GetPositions()) {
    // Every coordinate stays within the radius of 2, so the outline is built at the collider's
    // size, not scaled afterwards.
    EXPECT_LE(std::fabs(v), 2.0f + 1e-5f);
  }
}

}  // namespace

// The draw list a renderer keeps is made once for a tree that does not change: frames, passes
// with an override or a name filter, walks from a subtree and enabled flags turned off and on
// (as a view does around its gizmo passes) all draw from it.
TEST_F(GLRendererTest, UnchangedTreeKeepsItsDrawList) {
  SceneObject& a = Box("A", glm::vec3(-0.6f, 0.0f, 0.0f));
  SceneObject& b = Box("B", glm::vec3(0.6f, 0.0f, 0.0f));
  Frame();
  // GetDrawListBuilds counts how many times the renderer has built its list; the first frame
  // builds it once.
  EXPECT_EQ(renderer_->GetDrawListBuilds(), 1u);
  // z = 0.5 is on B's front face, so the pixel is inside B's drawn area.
  const glm::vec4 drawn = PixelAt(glm::vec3(0.6f, 0.0f, 0.5f));
  ASSERT_NE(drawn, kClearColor);
  Frame();
  renderer_->override_material_ = Assets().GetMaterial(kPicking);
  Pass();
  renderer_->override_material_ = nullptr;
  renderer_->name_filter_ = "B";
  // Cleared before each filtered pass, so pixels from the previous pass cannot make the filter
  // appear to pass.
  renderer_->Clear();
  Pass();
  EXPECT_EQ(PixelAt(glm::vec3(-0.6f, 0.0f, 0.5f)), kClearColor) << "the filter leaves A out";
  renderer_->name_filter_ = "A";
  renderer_->Clear();
  Pass();
  EXPECT_NE(PixelAt(glm::vec3(-0.6f, 0.0f, 0.5f)), kClearColor) << "another filter takes it";
  renderer_->name_filter_.clear();
  // A walk from a subtree uses the same kept list; the count below stays at 1 after all these
  // passes.
  Pass(&a);
  EXPECT_EQ(renderer_->GetDrawListBuilds(), 1u);

  // A flag toggled off and on again is followed without rebuilding the list.
  b.SetEnabled(false);
  Frame();
  EXPECT_EQ(PixelAt(glm::vec3(0.6f, 0.0f, 0.5f)), kClearColor) << "a disabled object is passed over";
  b.SetEnabled(true);
  Frame();
  EXPECT_EQ(PixelAt(glm::vec3(0.6f, 0.0f, 0.5f)), drawn);
  EXPECT_EQ(renderer_->GetDrawListBuilds(), 1u);

  Box("C", glm::vec3(0.0f, 0.6f, 0.0f));
  Frame();
  // Two frames after adding C, yet the count rises only by one: the first frame rebuilds and the
  // second reuses the new list.
  Frame();
  EXPECT_EQ(renderer_->GetDrawListBuilds(), 2u) << "a new object makes it once more";
}

// Every kind of change made after a frame drawn from the kept list shows in the next frame, as a
// new renderer draws it: objects made, deleted, renamed and moved under another, components added
// and removed, enabled and internal flags (one, or more than the renderer can follow one by one),
// transforms, meshes and materials set or unloaded, and material inputs.
struct TreeChangeCase {
  const char* name;
  // Made before the first frame, and between it and the next.
  std::function<void(Scene&, SceneObject& a, SceneObject& b, SceneObject& empty)> prepare;
  // Run after the kept renderer has drawn twice, to change the scene for the frame being compared.
  std::function<void(Scene&, SceneObject& a, SceneObject& b, SceneObject& empty)> change;
};

// Prints the parameter by its case name.
void PrintTo(const TreeChangeCase& change, std::ostream* os) { *os << change.name; }

// The prepare step for cases that need no set-up before the first frame.
void Nothing(Scene&, SceneObject&, SceneObject&, SceneObject&) {}

const TreeChangeCase kTreeChangeCases[] = {
    {"object created", Nothing,
     [](Scene& s, SceneObject&, SceneObject&, SceneObject&) {
       MakeBox(s, "C", glm::vec3(0.0f, -0.6f, 0.0f));
     }},
    {"object deleted", Nothing,
     [](Scene& s, SceneObject&, SceneObject& b, SceneObject&) { s.DeleteSceneObject(b.GetUID()); }},
    {"object moved under a disabled one",
     [](Scene&, SceneObject&, SceneObject&, SceneObject& empty) { empty.SetEnabled(false); },
     [](Scene& s, SceneObject&, SceneObject& b, SceneObject& empty) {
       s.ReparentSceneObject(b.GetUID(), empty.GetUID());
     }},
    {"components added", Nothing,
     [](Scene& s, SceneObject&, SceneObject&, SceneObject& empty) {
       // Makes the empty object drawable by giving it both a geometry and a renderer.
       empty.AddComponent<Geometry>()->mesh_property_.Set(s.GetAssetManager().GetMesh("Cube"));
       empty.AddComponent<MeshRenderer>()->material_.Set(
           s.GetAssetManager().GetMaterial("Unlit Material"));
     }},
    {"component removed", Nothing,
     [](Scene&, SceneObject&, SceneObject& b, SceneObject&) {
       b.RemoveComponent(ComponentType::MeshRenderer);
     }},
    {"object disabled", Nothing,
     [](Scene&, SceneObject& a, SceneObject&, SceneObject&) { a.SetEnabled(false); }},
    {"object enabled",
     [](Scene&, SceneObject& a, SceneObject&, SceneObject&) { a.SetEnabled(false); },
     [](Scene&, SceneObject& a, SceneObject&, SceneObject&) { a.SetEnabled(true); }},
    {"object disabled before many other flag changes", Nothing,
     [](Scene&, SceneObject& a, SceneObject&, SceneObject& empty) {
       a.SetEnabled(false);
       // Toggles the empty object's flag 300 times, ending at enabled since 299 is odd, after A
       // has been disabled; A's change must survive the flood.
       for (int i = 0; i < 300; ++i) empty.SetEnabled(i % 2 != 0);
     }},
    {"object renamed", Nothing,  // the name filter no longer takes it
     [](Scene&, SceneObject& a, SceneObject&, SceneObject&) { a.SetName("Z"); }},
    {"parent disabled",
     [](Scene& s, SceneObject&, SceneObject& b, SceneObject& empty) {
       s.ReparentSceneObject(b.GetUID(), empty.GetUID());
     },
     [](Scene&, SceneObject&, SceneObject&, SceneObject& empty) { empty.SetEnabled(false); }},
    {"object made internal", Nothing,  // it keeps its own material under the override
     [](Scene&, SceneObject& a, SceneObject&, SceneObject&) { a.SetInternal(true); }},
    {"object moved", Nothing,
     [](Scene&, SceneObject& a, SceneObject&, SceneObject&) {
       a.GetTransform()->translation_.Set(glm::vec3(-0.2f, 0.4f, 0.0f));
     }},
    {"parent moved",
     [](Scene& s, SceneObject&, SceneObject& b, SceneObject& empty) {
       s.ReparentSceneObject(b.GetUID(), empty.GetUID());
     },
     [](Scene&, SceneObject&, SceneObject&, SceneObject& empty) {
       empty.GetTransform()->translation_.Set(glm::vec3(0.0f, -0.9f, 0.0f));
     }},
    {"mesh changed", Nothing,
     [](Scene& s, SceneObject& a, SceneObject&, SceneObject&) {
       a.GetComponent<Geometry>(ComponentType::Geometry)
           ->mesh_property_.Set(s.GetAssetManager().GetMesh("Arrow"));
     }},
    {"mesh unloaded",
     [](Scene& s, SceneObject& a, SceneObject&, SceneObject&) {
       AssetManager& assets = s.GetAssetManager();
       const Mesh& cube = *assets.GetMesh("Cube");
       // A copy of Cube, so unloading it leaves the Cube mesh still used by B.
       Mesh* copy = assets.CreateMesh("Cube Copy", MeshType::Triangles, false, false);
       copy->SetPositions(cube.GetPositions());
       copy->SetNormals(cube.GetNormals());
       copy->SetTriangles(cube.GetTriangles());
       a.GetComponent<Geometry>(ComponentType::Geometry)->mesh_property_.Set(copy);
     },
     [](Scene& s, SceneObject&, SceneObject&, SceneObject&) {
       s.GetAssetManager().UnloadMesh("Cube Copy");
     }},
    {"material unloaded",
     [](Scene& s, SceneObject& a, SceneObject&, SceneObject&) {
       SetMaterial(a, s.GetAssetManager().GetMaterial("Unlit Material"));
     },
     [](Scene& s, SceneObject&, SceneObject&, SceneObject&) {
       // A uses this material, so unloading it changes how A is drawn.
       s.GetAssetManager().UnloadMaterial("Unlit Material");
     }},
    {"material changed", Nothing,
     [](Scene& s, SceneObject& a, SceneObject&, SceneObject&) {
       SetMaterial(a, s.GetAssetManager().GetMaterial("Unlit Material"));
     }},
    {"material input changed",
     [](Scene& s, SceneObject& a, SceneObject&, SceneObject&) {
       SetMaterial(a, s.GetAssetManager().GetMaterial("Unlit Material"));
     },
     [](Scene& s, SceneObject&, SceneObject&, SceneObject&) {
       Material* unlit = s.GetAssetManager().GetMaterial("Unlit Material");
       // The new value goes into the shared Unlit Material, which A already draws with.
       dynamic_cast<ColorProperty*>(unlit->GetInputs()->GetProperty("Color"))
           ->Set(glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
     }},
};

class TreeChanges : public GLRendererTest, public ::testing::WithParamInterface<TreeChangeCase> {};

TEST_P(TreeChanges, ShowInTheFrameAfterAKeptOne) {
  SceneObject& a = Box("A", glm::vec3(-0.5f, 0.0f, 0.0f));
  SceneObject& b = Box("B", glm::vec3(0.5f, 0.0f, 0.0f));
  SceneObject& empty = *scene_->CreateSceneObject("Empty");
  empty.GetTransform()->translation_.Set(glm::vec3(0.0f, 0.6f, 0.0f));
  // The override shows which objects are internal: they keep their own material. The name
  // filter shows the names.
  Material* normals = Assets().GetMaterial("Normals Material");
  // Each draw makes three passes into one vector: a plain pass, a pass under the Normals override
  // and a pass with filter "A". This way changes to the internal flag and to names show in the
  // pixels.
  const auto draw = [&](GLRenderer& renderer) {
    std::vector<float> pixels;
    const std::pair<Material*, const char*> passes[] = {{nullptr, ""}, {normals, ""}, {nullptr, "A"}};
    for (const auto& [override, filter] : passes) {
      renderer.Clear();
      renderer.Setup(*scene_);
      renderer.override_material_ = override;
      renderer.name_filter_ = filter;
      renderer.RenderNode(Root(), view_, projection_, glm::vec2(kSize, kSize));
      // Both switches are reset after each pass, so the next pass starts from a plain renderer.
      renderer.override_material_ = nullptr;
      renderer.name_filter_.clear();
      std::vector<float> pass(static_cast<std::size_t>(kSize) * kSize * 4);
      gl()->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, pass.data());
      pixels.insert(pixels.end(), pass.begin(), pass.end());
    }
    return pixels;
  };
  GetParam().prepare(*scene_, a, b, empty);
  const std::vector<float> before = draw(*renderer_);
  const std::vector<float> again = draw(*renderer_);
  // Two draws of the unchanged scene must use a single build, otherwise later failures could not
  // be blamed on the kept list.
  ASSERT_EQ(renderer_->GetDrawListBuilds(), 1u) << "an unchanged tree draws from the kept list";
  // The exact equality shows that the draws are reproducible, so later differences come from the
  // change alone.
  ASSERT_EQ(before, again);

  GetParam().change(*scene_, a, b, empty);
  const std::vector<float> kept = draw(*renderer_);
  GLRenderer fresh;
  const std::vector<float> made = draw(fresh);
  std::size_t differing = 0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // The kept renderer is compared with a fresh one for correctness and with its own earlier
    // result to show the change took effect; a change that altered nothing would fail the second
    // check.
    differing += Bits(kept[i]) != Bits(made[i]);
    changed += Bits(kept[i]) != Bits(before[i]);
  }
  EXPECT_EQ(differing, 0u) << "the kept renderer draws what a new one draws";
  EXPECT_GT(changed, 0u) << "the change shows";
}

// gtest test names must be identifiers, so spaces in the case names become underscores.
INSTANTIATE_TEST_SUITE_P(, TreeChanges, ::testing::ValuesIn(kTreeChangeCases),
                         [](const ::testing::TestParamInfo<TreeChangeCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });
