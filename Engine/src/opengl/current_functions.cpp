#include "opengl/current_functions.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <cassert>

QOpenGLFunctions_4_0_Core* CurrentFunctions() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  assert(context != nullptr && "an OpenGL context must be current");
  auto* gl = context->versionFunctions<QOpenGLFunctions_4_0_Core>();
  assert(gl != nullptr && "the current context does not offer OpenGL 4.0 core");
  gl->initializeOpenGLFunctions();  // returns at once once resolved
  return gl;
}
