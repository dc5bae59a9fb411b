#include "opengl/glsl_shader_factory.h"

#include "opengl/gl_shader_program.h"

std::unique_ptr<ShaderProgram> GLSLShaderFactory::CreateShaderProgram(const std::string& name) {
  return std::make_unique<GLShaderProgram>(name);
}
