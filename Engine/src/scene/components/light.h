#pragma once

#include "properties/color_property.h"
#include "scene/components/component.h"

// The abstract base of the light components: the three colours the Blinn-Phong shading takes
// from every light. All lights share the Light category, so an object holds at most one.
class Light : public Component {
 public:
  ~Light() override = default;

  ComponentType GetCategory() const override { return ComponentType::Light; }

  ColorProperty diffuse_;
  ColorProperty specular_;
  ColorProperty ambient_;

 protected:
  // Builds the colours and lists them first in `properties_`.
  Light();
};
