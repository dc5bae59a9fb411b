#pragma once

#include <memory>
#include <string>

#include "resource/shader_factory.h"

// The shader factory of the OpenGL back end: every program it makes is a GLShaderProgram.
class GLSLShaderFactory : public ShaderFactory {
 public:
  // Needs a current OpenGL context.
  // The first call also tells the texture importer the largest texture side of the context.
  std::unique_ptr<ShaderProgram> CreateShaderProgram(const std::string& name) override;

 private:
  bool max_texture_size_reported_ = false;
};
