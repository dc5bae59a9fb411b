#include "gl_check_error.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_4_0_Core>

#include <string>

#include "logger.h"

namespace {

const char* ErrorName(GLenum code) {
  switch (code) {
    case 0x0500: return "INVALID_ENUM";
    case 0x0501: return "INVALID_VALUE";
    case 0x0502: return "INVALID_OPERATION";
    case 0x0505: return "OUT_OF_MEMORY";
    case 0x0506: return "INVALID_FRAMEBUFFER_OPERATION";
    default: return "";
  }
}

// Drains the queue through `gl`, logging every pending error.
template <typename Functions>
bool Drain(Functions& gl, const char* file, int line) {
  GLenum code = gl.glGetError();
  if (code == GL_NO_ERROR) return false;
  // A lost context keeps reporting errors; the bound keeps the loop finite.
  for (int drained = 0; code != GL_NO_ERROR && drained < 64; ++drained) {
    Debug::Log.WriteLine(std::string("GL_") + ErrorName(code) + " - " + file + ":" +
                             std::to_string(line),
                         Priority::Error);
    code = gl.glGetError();
  }
  return true;
}

}  // namespace

bool _GLCheckError(const char* file, int line) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (context == nullptr) return false;  // no context, so no queue to drain
  return Drain(*context->functions(), file, line);
}

bool _GLCheckError(QOpenGLFunctions_4_0_Core& gl, const char* file, int line) {
  return Drain(gl, file, line);
}
