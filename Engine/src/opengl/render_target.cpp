/*
 * Answers two questions about the OpenGL implementation behind Qt: how large an offscreen frame it
 * can draw, and why the draw framebuffer is incomplete. MaxRenderSize queries the context already
 * current when there is one. Otherwise it makes a throwaway offscreen context just to ask.
 * CurrentLimit folds three GL limits into one size, and StatusName turns a framebuffer status into
 * the name of its constant.
 */
#include "opengl/render_target.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <algorithm>
#include <cassert>

namespace {

RenderSizeLimit CurrentLimit(QOpenGLContext& context) {
  QOpenGLFunctions* gl = context.functions();
  GLint viewport[2] = {0, 0};
  GLint renderbuffer = 0;
  GLint texture = 0;
  gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  gl->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  // Colour and depth storage must both fit, so the smaller of the renderbuffer and texture limits
  // bounds each side. For example, viewport 16384 x 16384, renderbuffer 16384 and texture 8192
  // give 8192 x 8192, and a negative value clamps to 0.
  const GLint side = std::min(renderbuffer, texture);
  RenderSizeLimit limit;
  limit.width = std::max(0, std::min(viewport[0], side));
  limit.height = std::max(0, std::min(viewport[1], side));
  return limit;
}

const char* StatusName(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_UNDEFINED: return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
      return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default: return "GL_FRAMEBUFFER status unknown";
  }
}

}  // namespace

RenderSizeLimit MaxRenderSize() {
  if (QOpenGLContext* current = QOpenGLContext::currentContext()) return CurrentLimit(*current);
  QOffscreenSurface surface;
  surface.setFormat(QSurfaceFormat::defaultFormat());
  surface.create();
  QOpenGLContext context;
  context.setFormat(QSurfaceFormat::defaultFormat());
  context.setShareContext(QOpenGLContext::globalShareContext());
  // Failing to get a usable surface or context yields the 0 x 0 limit, which IsKnown reports as
  // unknown.
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return {};
  const RenderSizeLimit limit = CurrentLimit(context);
  // Releases the temporary context before it and the surface are destroyed on return.
  context.doneCurrent();
  return limit;
}

std::string DrawFramebufferProblem() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  assert(context != nullptr && "an OpenGL context must be current");
  const GLenum status = context->functions()->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return std::string();
  return StatusName(status);
}
