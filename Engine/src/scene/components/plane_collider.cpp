/*
 * Sets up a plane collider with Width and Height ranges of about 0.01 to 10 and default 1. It
 * lists both in properties_ so a duplicate copies them, and hands serialization to the scene
 * manager.
 */
#include "scene/components/plane_collider.h"

#include "scene/scenemanager/scene_manager.h"

PlaneCollider::PlaneCollider()
    : width_("Width", static_cast<double>(0.01f), 10.0, 1.0, static_cast<double>(0.1f)),
      height_("Height", static_cast<double>(0.01f), 10.0, 1.0, static_cast<double>(0.1f)) {
  properties_.push_back(&width_);
  properties_.push_back(&height_);
}

Component* PlaneCollider::DuplicateComponent() const {
  auto* copy = new PlaneCollider();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void PlaneCollider::Serialize(SceneManager& manager) { manager.Serialize(this); }
