/*
 * Copies a directional light's colours into a new one and writes it through the scene manager.
 */
#include "scene/components/directional_light.h"

#include "scene/scenemanager/scene_manager.h"

Component* DirectionalLight::DuplicateComponent() const {
  auto* copy = new DirectionalLight();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void DirectionalLight::Serialize(SceneManager& manager) { manager.Serialize(this); }
