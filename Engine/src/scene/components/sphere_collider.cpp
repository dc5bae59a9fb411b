/*
 * Builds the sphere collider with its single Radius property, duplicates it by copying property
 * values into a fresh collider, and passes serialization to the scene manager.
 */
#include "scene/components/sphere_collider.h"

#include "scene/scenemanager/scene_manager.h"

SphereCollider::SphereCollider()
    : radius_("Radius", static_cast<double>(0.01f), 10.0, 0.5, static_cast<double>(0.1f)) {
  // Listing the radius in properties_ is what lets CopyPropertiesFrom in DuplicateComponent carry
  // its value to the copy.
  properties_.push_back(&radius_);
}

Component* SphereCollider::DuplicateComponent() const {
  auto* copy = new SphereCollider();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void SphereCollider::Serialize(SceneManager& manager) { manager.Serialize(this); }
