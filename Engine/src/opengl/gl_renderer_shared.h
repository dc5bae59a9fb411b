#pragma once

// What the renderer's source files share: the name-prefix test, the text of an object's drawing
// error, a light colour's RGB and the guard that restores the model matrix. Included only by the
// renderer's own sources.

#include <string>

#include <glm/vec3.hpp>

#include "opengl/gl_renderer.h"
#include "properties/color_property.h"
#include "scene/scene_object.h"

namespace GLRendererShared {

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

inline std::string ObjectError(const SceneObject& object, const char* text) {
  return object.GetName() + text;
}

inline glm::vec3 Rgb(const ColorProperty& color) { return glm::vec3(color.Get()); }

}  // namespace GLRendererShared

// Saves model_matrix_ on model_stack_ for the guard's life and puts it back on every way out.
class GLRenderer::ModelMatrixGuard {
 public:
  explicit ModelMatrixGuard(GLRenderer& renderer) : renderer_(renderer) {
    renderer_.model_stack_.push_back(renderer_.model_matrix_);
  }
  ~ModelMatrixGuard() {
    renderer_.model_matrix_ = renderer_.model_stack_.back();
    renderer_.model_stack_.pop_back();
  }
  ModelMatrixGuard(const ModelMatrixGuard&) = delete;
  ModelMatrixGuard& operator=(const ModelMatrixGuard&) = delete;

 private:
  GLRenderer& renderer_;
};
