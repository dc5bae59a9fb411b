/*
 * Makes every light start with white diffuse, specular and ambient colours.
 */
#include "scene/components/light.h"

#include <glm/vec4.hpp>

Light::Light()
    : diffuse_("Diffuse", false, glm::vec4(1.0f)),
      specular_("Specular", false, glm::vec4(1.0f)),
      ambient_("Ambient", false, glm::vec4(1.0f)) {
  properties_ = {&diffuse_, &specular_, &ambient_};
}
