#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>

#include <memory>

#include "opengl/glsl_shader_factory.h"
#include "scene/scene.h"

// A current OpenGL context shared with the application's global share context, as the main
// window makes one, and the working directory set to the folder holding "assets", so that
// scenes (whose asset managers compile their programs at once) can be made.
class GLSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->create();
    context_ = std::make_unique<QOpenGLContext>();
    context_->setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(context_->create()) << "no OpenGL context: run the tests under xvfb-run";
    ASSERT_TRUE(context_->makeCurrent(surface_.get()));
  }

  void TearDown() override {
    if (context_ && context_->isValid()) context_->makeCurrent(surface_.get());
    DestroyScene();
    if (context_ && context_->isValid()) context_->doneCurrent();
    context_.reset();
    surface_.reset();
    QDir::setCurrent(previous_dir_);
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
  QString previous_dir_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
};
