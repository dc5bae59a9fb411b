#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gl_test.h"

// Source of a vertex shader that places `position` as given (in clip space) and hands the
// attribute `attribute` of GLSL type `type` on to the fragment stage as `varying`.
inline std::string PassThroughVertex(const std::string& type, const std::string& attribute,
                                     const std::string& varying) {
  return "#version 150\nin vec3 position;\nin " + type + " " + attribute + ";\nout " + type +
         " " + varying + ";\nvoid main() {\n  " + varying + " = " + attribute +
         ";\n  gl_Position = vec4(position, 1.0);\n}";
}

// Fixture for tests that draw: a current context, an 8 x 8 RGBA8 framebuffer object bound as the
// draw and read target, and small helpers to build a program and read a pixel back.
class GLDrawTest : public GLTest {
 protected:
  static constexpr int kSize = 8;

  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    gl()->glGenFramebuffers(1, &framebuffer_);
    gl()->glGenRenderbuffers(1, &colorbuffer_);
    gl()->glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
    gl()->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    colorbuffer_);
    ASSERT_EQ(gl()->glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl()->glViewport(0, 0, kSize, kSize);
    gl()->glDisable(GL_DEPTH_TEST);
    gl()->glDisable(GL_CULL_FACE);
    gl()->glDisable(GL_BLEND);
    ClearTarget();
    while (gl()->glGetError() != GL_NO_ERROR) {
    }
  }

  void TearDown() override {
    if (gl() != nullptr) {
      for (GLuint program : programs_) gl()->glDeleteProgram(program);
      gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
      gl()->glDeleteRenderbuffers(1, &colorbuffer_);
      gl()->glDeleteFramebuffers(1, &framebuffer_);
    }
    GLTest::TearDown();
  }

  // Clears the target to opaque black.
  void ClearTarget() {
    gl()->glClearColor(0, 0, 0, 1);
    gl()->glClear(GL_COLOR_BUFFER_BIT);
  }

  // Compiles and links a program with the fixed attribute locations and makes it current.
  // Returns 0 (with a test failure) when it does not build.
  GLuint UseProgram(const std::string& vertex, const std::string& fragment) {
    const GLuint program = gl()->glCreateProgram();
    programs_.push_back(program);
    const std::pair<GLenum, const std::string*> stages[] = {{GL_VERTEX_SHADER, &vertex},
                                                            {GL_FRAGMENT_SHADER, &fragment}};
    for (const auto& stage : stages) {
      const GLuint shader = gl()->glCreateShader(stage.first);
      const char* text = stage.second->c_str();
      gl()->glShaderSource(shader, 1, &text, nullptr);
      gl()->glCompileShader(shader);
      GLint ok = GL_FALSE;
      gl()->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
      if (ok != GL_TRUE) {
        char log[1024] = {};
        gl()->glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << "shader does not compile: " << log;
        gl()->glDeleteShader(shader);
        return 0;
      }
      gl()->glAttachShader(program, shader);
      gl()->glDeleteShader(shader);  // freed with the program
    }
    const char* names[] = {"position", "normal", "color", "texcoord"};
    for (GLuint location = 0; location < 4; ++location) {
      gl()->glBindAttribLocation(program, location, names[location]);
    }
    gl()->glLinkProgram(program);
    GLint ok = GL_FALSE;
    gl()->glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      ADD_FAILURE() << "program does not link";
      return 0;
    }
    gl()->glUseProgram(program);
    return program;
  }

  // RGBA of the pixel at (x, y), counted from the bottom-left.
  std::array<uint8_t, 4> Pixel(int x, int y) {
    std::array<uint8_t, 4> rgba{};
    gl()->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

 private:
  GLuint framebuffer_ = 0;
  GLuint colorbuffer_ = 0;
  std::vector<GLuint> programs_;
};
