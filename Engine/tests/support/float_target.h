#pragma once

#include <QOpenGLFunctions_4_0_Core>

// A width x height drawing target: an RGBA32F colour texture (nearest filtering) and a 24-bit depth
// renderbuffer in one framebuffer object. Create() makes it and leaves it bound for drawing and
// reading with the viewport over all of it; Release() deletes it and binds the default
// framebuffer. Both need the context it belongs to current; a target not created releases
// nothing.
class FloatTarget {
 public:
  // False when the framebuffer is not complete.
  bool Create(QOpenGLFunctions_4_0_Core* gl, int size) { return Create(gl, size, size); }
  bool Create(QOpenGLFunctions_4_0_Core* gl, int width, int height) {
    gl_ = gl;
    gl->glGenTextures(1, &color_);
    gl->glBindTexture(GL_TEXTURE_2D, color_);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glGenRenderbuffers(1, &depth_);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl->glGenFramebuffers(1, &framebuffer_);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    gl->glViewport(0, 0, width, height);
    return gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  void Release() {
    if (gl_ == nullptr) return;
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_->glDeleteFramebuffers(1, &framebuffer_);
    gl_->glDeleteRenderbuffers(1, &depth_);
    gl_->glDeleteTextures(1, &color_);
    framebuffer_ = depth_ = color_ = 0;
    gl_ = nullptr;
  }

  GLuint Framebuffer() const { return framebuffer_; }

 private:
  QOpenGLFunctions_4_0_Core* gl_ = nullptr;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  GLuint framebuffer_ = 0;
};
