#include "scene/components/mesh_renderer.h"

MeshRenderer::MeshRenderer() : material_("Material") { properties_ = {&material_}; }

Component* MeshRenderer::DuplicateComponent() const {
  auto* copy = new MeshRenderer();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}
