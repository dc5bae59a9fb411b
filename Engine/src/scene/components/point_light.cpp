/*
 * Sets up a point light with three attenuation ranges from 0 to 1, defaulting to quadratic 0.1,
 * linear 0.07 and constant 0.2, so at r = 0 the light is scaled by 1 / 0.2 = 5.
 */
#include "scene/components/point_light.h"

#include "scene/scenemanager/scene_manager.h"

PointLight::PointLight()
    : quad_atten_("Quad Atten", 0.0, 1.0, 0.1, 0.01),
      linear_atten_("Linear Atten", 0.0, 1.0, 0.07, 0.01),
      const_atten_("Const Atten", 0.0, 1.0, 0.2, 0.01) {
  properties_.push_back(&quad_atten_);
  properties_.push_back(&linear_atten_);
  properties_.push_back(&const_atten_);
}

// A fresh light gets the default ranges, then CopyPropertiesFrom overwrites them with this light's
// values.
Component* PointLight::DuplicateComponent() const {
  auto* copy = new PointLight();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void PointLight::Serialize(SceneManager& manager) { manager.Serialize(this); }
