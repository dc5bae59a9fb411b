#pragma once

#include <memory>
#include <string>

class ShaderProgram;

// Makes shader programs, so that the engine never names the rendering back end's classes.
class ShaderFactory {
 public:
  virtual ~ShaderFactory() = default;

  // A new program of that name, owned by the caller. An implementation may need a current
  // rendering context.
  virtual std::unique_ptr<ShaderProgram> CreateShaderProgram(const std::string& name) = 0;
};
