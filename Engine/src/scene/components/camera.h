#pragma once

#include <glm/mat4x4.hpp>

#include "properties/boolean_property.h"
#include "properties/double_property.h"
#include "properties/int_property.h"
#include "scene/components/component.h"

// A render camera carried by a scene object: seven editable settings and the projection matrix
// computed from them.
//
// Invariant: `projection_` is the projection of the current property values; every property
// change recomputes it, and so does every operation that copies values in silently.
class Camera : public Component {
 public:
  // `near_plane` defaults to 0.1 rounded to single precision, as every camera of the editor has
  // it. An orthographic width below 0 is replaced by 5.
  explicit Camera(double fov = 45.0, int width = 1280, int height = 720,
                  double near_plane = static_cast<double>(0.1f), double far_plane = 100.0,
                  double orthographic_width = 5.0);
  ~Camera() override = default;

  ComponentType GetType() const override { return ComponentType::Camera; }
  ComponentType GetCategory() const override { return ComponentType::Camera; }
  // An equal camera, projection included.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // Listeners of the properties; the argument is ignored and each recomputes `projection_`.
  void CalculateProjection(double value);
  void CalculateProjectionI(int value);
  void CalculateProjectionB(bool value);

  // Perspective: right-handed, clip depth -1..1, from FOV, the render aspect and the two planes.
  // Orthographic: Orthographic View Width wide, as high as the render aspect makes it, and a
  // fixed depth range of -10..10 around the camera (the planes are ignored).
  glm::mat4 projection_;

  IntProperty render_width_;     // pixels
  IntProperty render_height_;    // pixels
  DoubleProperty near_plane_;
  DoubleProperty far_plane_;
  BooleanProperty perspective_;  // false: orthographic
  DoubleProperty fov_;           // vertical, degrees
  DoubleProperty orthographic_width_;  // world units
};
