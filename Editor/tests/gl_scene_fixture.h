#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "offscreen_context.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "scene/scene.h"

// A current OpenGL context shared with the application's global share context, as the main
// window makes one, and the working directory set to the folder holding "assets", so that
// scenes (whose asset managers compile their programs at once) can be made.
class GLSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_.Enter();
    ASSERT_TRUE(context_.Create(OffscreenContext::Sharing::kGlobal));
  }

  void TearDown() override {
    context_.MakeCurrent();
    DestroyScene();
    context_.Destroy();
    directory_.Restore();
  }

  // Replaces the current scene: the old one is destroyed before the new one is made (the scene
  // manager does it the other way round; the panels must not depend on either order).
  Scene& MakeScene(const char* name = "Test Scene") {
    DestroyScene();
    scene_ = std::make_unique<Scene>(name, factory_);
    return *scene_;
  }

  // Destroys the scene without notices (whole-scene teardown).
  virtual void DestroyScene() { scene_.reset(); }

  Scene& scene() { return *scene_; }

  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;

 private:
  ProgramDirectory directory_;
  OffscreenContext context_;
};
