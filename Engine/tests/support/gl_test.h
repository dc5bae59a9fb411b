#pragma once

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include "offscreen_context.h"

// Fixture that gives each test a current OpenGL 4.0 core context on an
// offscreen surface. Render into a framebuffer object and read pixels back;
// the default framebuffer of an offscreen surface is not meant for reading.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QOpenGLFunctions_4_0_Core* gl() const { return gl_; }
  QOpenGLContext* context() const { return context_.context(); }

 private:
  OffscreenContext context_;
  QOpenGLFunctions_4_0_Core* gl_ = nullptr;
};
