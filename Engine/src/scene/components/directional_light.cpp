#include "scene/components/directional_light.h"

Component* DirectionalLight::DuplicateComponent() const {
  auto* copy = new DirectionalLight();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}
