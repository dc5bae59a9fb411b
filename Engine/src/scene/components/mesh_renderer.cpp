/*
 * Holds the material property of a mesh renderer; duplicates share the material and serialize
 * through the scene manager.
 */
#include "scene/components/mesh_renderer.h"

#include "scene/scenemanager/scene_manager.h"

MeshRenderer::MeshRenderer() : material_("Material") { properties_ = {&material_}; }

Component* MeshRenderer::DuplicateComponent() const {
  auto* copy = new MeshRenderer();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void MeshRenderer::Serialize(SceneManager& manager) { manager.Serialize(this); }
