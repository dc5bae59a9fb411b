#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

class Material;
class Scene;
class SceneObject;
class Texture;

// The interface through which a view draws a scene object tree once per frame: Clear, Setup,
// then one RenderNode per pass.
//
// The data members are public and written directly by the views between frames and between
// passes. The renderer owns neither the override material nor the default texture: both belong
// to the current scene's asset manager and must outlive their use here.
class Renderer {
 public:
  Renderer() = default;
  virtual ~Renderer() = default;

  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Called once from a view's initializeGL.
  virtual void Initialize() = 0;
  // Resets the per-frame GL state and clears the colour and depth buffers of the bound target.
  virtual void Clear() = 0;
  // Applies render_mode_, runs the scene's render prepass and takes its lights for this frame.
  virtual void Setup(Scene& scene) = 0;
  // Draws node and its subtree; `screen` is the drawing surface's width and height in pixels.
  virtual void RenderNode(SceneObject& node, const glm::mat4& view, const glm::mat4& projection,
                          const glm::vec2& screen) = 0;

  // 0 filled polygons, 1 outlines, 2 points; any other value leaves the polygon mode alone.
  int render_mode_ = 0;
  // When non-empty, only objects whose name begins with it have their components drawn; their
  // descendants are still visited.
  std::string name_filter_;
  // Replaces mesh renderers' materials while set (not owned).
  Material* override_material_ = nullptr;
  // Bound for a texture input that names no texture; null binds nothing (not owned).
  Texture* default_texture_ = nullptr;
  bool show_lights_ = true;
  bool show_cameras_ = true;
  bool show_colliders_ = true;
};
