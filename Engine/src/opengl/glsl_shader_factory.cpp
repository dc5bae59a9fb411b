#include "opengl/glsl_shader_factory.h"

#include "opengl/current_functions.h"
#include "opengl/gl_shader_program.h"
#include "resource/importers.h"

#include <QOpenGLFunctions_4_0_Core>

std::unique_ptr<ShaderProgram> GLSLShaderFactory::CreateShaderProgram(const std::string& name) {
  if (!max_texture_size_reported_) {
    // Every scene's library makes its programs before it imports its first texture.
    GLint size = 0;
    CurrentFunctions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    if (size > 0) Importers::SetMaxTextureSize(static_cast<unsigned>(size));
    max_texture_size_reported_ = true;
  }
  return std::make_unique<GLShaderProgram>(name);
}
