// An object that cannot be drawn is logged once, not on every redraw of every view: again only
// after it was drawn in between, when its state changes or when the error's text does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "float_target.h"
#include "gl_test.h"
#include "logger.h"
#include "opengl/gl_renderer.h"
#include "opengl/glsl_shader_factory.h"
#include "opengl/render_error_log.h"
#include "program_directory.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

constexpr int kSize = 16;

// A current context with the built-in assets at hand, a scene and the renderers of two views.
class RenderErrorLogTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    directory_.Enter();
    Debug::Log.AttachListener("RenderErrorLogTest", [this](std::string message, Priority priority) {
      if (priority == Priority::Error) errors_.push_back(std::move(message));
    });
    ASSERT_TRUE(target_.Create(gl(), kSize));
    scene_ = std::make_unique<Scene>("Errors", factory_);
    for (auto& view : views_) view = std::make_unique<GLRenderer>();
    errors_.clear();
  }

  void TearDown() override {
    for (auto& view : views_) view.reset();
    scene_.reset();
    target_.Release();
    Debug::Log.DetachListener("RenderErrorLogTest");
    directory_.Restore();
    GLTest::TearDown();
  }

  AssetManager& Assets() { return scene_->GetAssetManager(); }

  // Every view draws `frames` frames as a viewport does: the scene, then the picking pass.
  void Redraw(int frames = 20) {
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
    for (int frame = 0; frame < frames; ++frame) {
      for (auto& renderer : views_) {
        renderer->Clear();
        renderer->Setup(*scene_);
        renderer->RenderNode(*scene_->GetSceneRoot(), view, projection, glm::vec2(kSize));
        renderer->override_material_ = Assets().GetMaterial("_mouse Color Picking Material");
        renderer->RenderNode(*scene_->GetSceneRoot(), view, projection, glm::vec2(kSize));
        renderer->override_material_ = nullptr;
      }
    }
  }

  std::size_t Count(const std::string& line) const {
    return static_cast<std::size_t>(std::count(errors_.begin(), errors_.end(), line));
  }

  // An object whose geometry has no mesh.
  SceneObject& MeshlessObject(const std::string& name) {
    SceneObject* object = scene_->CreateSceneObject(name);
    object->AddComponent<Geometry>();
    object->AddComponent<MeshRenderer>()->material_.Set(Assets().GetDefaultMaterial());
    return *object;
  }

  GLSLShaderFactory factory_;
  ProgramDirectory directory_;
  FloatTarget target_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<GLRenderer> views_[2];
  std::vector<std::string> errors_;
};

TEST_F(RenderErrorLogTest, AMissingMeshIsLoggedOnceUntilTheObjectChanges) {
  SceneObject& broken = MeshlessObject("Broken");
  auto* geometry = broken.GetComponent<Geometry>(ComponentType::Geometry);
  const std::string missing = "Broken's Geometry does not have a Mesh";
  Redraw();
  EXPECT_EQ(Count(missing), 1u);
  EXPECT_EQ(errors_.size(), 1u);

  // Fixed, drawn, broken again: logged again, once.
  geometry->mesh_property_.Set(Assets().GetMesh("Cube"));
  Redraw(2);
  EXPECT_EQ(errors_.size(), 1u);
  geometry->mesh_property_.Set(nullptr);
  Redraw();
  EXPECT_EQ(Count(missing), 2u);

  // Another text: renamed.
  broken.SetName("Renamed");
  Redraw();
  EXPECT_EQ(Count("Renamed's Geometry does not have a Mesh"), 1u);

  // Another state with the same text: a new geometry component, without a mesh either.
  broken.RemoveComponent(ComponentType::Geometry);
  broken.AddComponent<Geometry>();
  Redraw();
  EXPECT_EQ(Count("Renamed's Geometry does not have a Mesh"), 2u);
  EXPECT_EQ(errors_.size(), 4u);
}

// Without a material the object fails in the scene pass and draws in the picking pass, which
// replaces its material: that is no fix, and the error is not logged again for it.
TEST_F(RenderErrorLogTest, AnErrorOfOnePassIsNotRenewedByAnotherPass) {
  SceneObject* object = scene_->CreateMesh("Bare", "Cube");
  object->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(nullptr);
  Redraw();
  EXPECT_EQ(errors_, std::vector<std::string>{
                         "Bare's Mesh Renderer material does not have a shader program"});
  // A material without a program is another state and another text.
  Material* material = Assets().CreateMaterial("No Program", false);
  ASSERT_NE(material, nullptr);
  material->GetShaderProperty()->Set(nullptr);
  object->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(material);
  Redraw();
  EXPECT_EQ(Count("Bare does not have a suitable OpenGLShaderProgram"), 1u);
  EXPECT_EQ(errors_.size(), 2u);
}

// Each broken object is reported on its own.
TEST_F(RenderErrorLogTest, ManyBrokenObjectsAreEachLoggedOnce) {
  for (int i = 0; i < 50; ++i) MeshlessObject("Broken " + std::to_string(i));
  Redraw();
  EXPECT_EQ(errors_.size(), 50u);
  EXPECT_EQ(Count("Broken 7's Geometry does not have a Mesh"), 1u);
}

}  // namespace
