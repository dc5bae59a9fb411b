/*
 * Each test gets its own unshared context; the 4.0 core functions are fetched and resolved before
 * the test body runs.
 */
#include "gl_test.h"

void GLTest::SetUp() {
  ASSERT_TRUE(context_.Create(OffscreenContext::Sharing::kOwn));
  gl_ = context()->versionFunctions<QOpenGLFunctions_4_0_Core>();
  ASSERT_NE(gl_, nullptr) << "the context does not offer OpenGL 4.0 core";
  ASSERT_TRUE(gl_->initializeOpenGLFunctions());
}

void GLTest::TearDown() { context_.Destroy(); }
