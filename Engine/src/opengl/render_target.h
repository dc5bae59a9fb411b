#pragma once

#include <string>

// The largest frame, in pixels, that the OpenGL implementation can draw offscreen. A frame is
// drawn into a framebuffer whose colour and depth storage are textures or renderbuffers, through
// a viewport of its size, so the limit is the smallest of the largest viewport, renderbuffer and
// texture the implementation takes. 0 x 0 when it could not be asked.
struct RenderSizeLimit {
  int width = 0;
  int height = 0;

  bool IsKnown() const { return width > 0 && height > 0; }
};

// The limit of the context current on this thread; with none current, of a context made for the
// question alone (the implementation is the same for every context of the process). GUI thread
// only.
RenderSizeLimit MaxRenderSize();

// Why the framebuffer bound for drawing in the current context cannot be drawn into: the name of
// its status (such as "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"), or empty when it is complete. A
// context must be current.
std::string DrawFramebufferProblem();
