#include <gtest/gtest.h>

#include <string>

#include "gl_test.h"
#include "opengl/render_target.h"

namespace {

class GLRenderTargetTest : public GLTest {
 protected:
  // Drains the error flag; returns whether an error was pending.
  bool Failed() {
    bool failed = false;
    while (gl()->glGetError() != GL_NO_ERROR) failed = true;
    return failed;
  }

  // Whether the GL takes a colour storage of width x height as a renderbuffer, as a texture and
  // as a viewport, each of them.
  bool TakesAll(int width, int height) {
    Failed();
    GLuint renderbuffer = 0;
    gl()->glGenRenderbuffers(1, &renderbuffer);
    gl()->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl()->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    const bool renderbuffer_taken = !Failed();
    gl()->glDeleteRenderbuffers(1, &renderbuffer);

    GLuint texture = 0;
    gl()->glGenTextures(1, &texture);
    gl()->glBindTexture(GL_TEXTURE_2D, texture);
    // A proxy texture asks without allocating: a refused size reads back a width of 0.
    gl()->glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, nullptr);
    GLint proxy_width = 0;
    gl()->glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxy_width);
    const bool texture_taken = !Failed() && proxy_width == width;
    gl()->glDeleteTextures(1, &texture);

    GLint saved[4] = {0, 0, 0, 0};
    gl()->glGetIntegerv(GL_VIEWPORT, saved);
    gl()->glViewport(0, 0, width, height);
    GLint viewport[4] = {0, 0, 0, 0};
    gl()->glGetIntegerv(GL_VIEWPORT, viewport);
    gl()->glViewport(saved[0], saved[1], saved[2], saved[3]);
    const bool viewport_taken = viewport[2] == width && viewport[3] == height;

    return renderbuffer_taken && texture_taken && viewport_taken;
  }
};

// The limit is exact: the GL takes a frame of it in each direction and refuses one pixel more.
TEST_F(GLRenderTargetTest, TheLimitIsTheLargestSizeTheGLTakes) {
  const RenderSizeLimit limit = MaxRenderSize();
  ASSERT_TRUE(limit.IsKnown());
  EXPECT_TRUE(TakesAll(limit.width, 1));
  EXPECT_TRUE(TakesAll(1, limit.height));
  EXPECT_FALSE(TakesAll(limit.width + 1, 1));
  EXPECT_FALSE(TakesAll(1, limit.height + 1));
}

// Without a current context the answer is the same, and still none is current afterwards.
TEST_F(GLRenderTargetTest, TheLimitIsKnownWithoutACurrentContext) {
  const RenderSizeLimit current = MaxRenderSize();
  context()->doneCurrent();
  const RenderSizeLimit asked = MaxRenderSize();
  EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
  EXPECT_EQ(asked.width, current.width);
  EXPECT_EQ(asked.height, current.height);
}

TEST_F(GLRenderTargetTest, NamesWhyTheBoundFramebufferCannotBeDrawnInto) {
  GLuint framebuffer = 0;
  gl()->glGenFramebuffers(1, &framebuffer);
  gl()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  EXPECT_EQ(DrawFramebufferProblem(), "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT");

  GLuint renderbuffer = 0;
  gl()->glGenRenderbuffers(1, &renderbuffer);
  gl()->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  gl()->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
  gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffer);
  EXPECT_EQ(DrawFramebufferProblem(), "");

  // A depth attachment of another sample count than the colour one.
  GLuint depth = 0;
  gl()->glGenRenderbuffers(1, &depth);
  gl()->glBindRenderbuffer(GL_RENDERBUFFER, depth);
  gl()->glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, 4, 4);
  gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  EXPECT_EQ(DrawFramebufferProblem(), "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE");

  gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl()->glDeleteRenderbuffers(1, &depth);
  gl()->glDeleteRenderbuffers(1, &renderbuffer);
  gl()->glDeleteFramebuffers(1, &framebuffer);
}

}  // namespace
