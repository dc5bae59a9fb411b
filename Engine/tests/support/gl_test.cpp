#include "gl_test.h"

#include <QSurfaceFormat>

void GLTest::SetUp() {
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(QSurfaceFormat::defaultFormat());
  surface_->create();
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(QSurfaceFormat::defaultFormat());
  ASSERT_TRUE(context_->create()) << "no OpenGL context: run the tests under xvfb-run";
  ASSERT_TRUE(context_->makeCurrent(surface_.get())) << "cannot make the OpenGL context current";
  gl_ = context_->versionFunctions<QOpenGLFunctions_4_0_Core>();
  ASSERT_NE(gl_, nullptr) << "the context does not offer OpenGL 4.0 core";
  ASSERT_TRUE(gl_->initializeOpenGLFunctions());
}

void GLTest::TearDown() {
  if (context_ && context_->isValid()) context_->doneCurrent();
  context_.reset();
  surface_.reset();
}
