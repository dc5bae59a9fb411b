#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "translator.h"

class SceneCamera;

// Turns a mouse drag into a scale factor relative to the press: uniformly by the horizontal
// distance from the press point on screen, or by how far a point dragged along an axis or in a
// plane has moved from a reference point.
//
// The drag itself is followed by the owned `translator_`, which shares the scaler's camera. The
// factor is never negative and never non-finite: a press point at the reference point, or a drag
// that cannot be followed, gives 1.
class Scaler {
 public:
  Scaler();

  // Uniform scaling; `point` is the pressed point in view space, `center` the world centre,
  // `start_scale` the object's Scale at the press (kept for the owner).
  void ScaleBegin(glm::vec3 point, glm::vec3 center, glm::vec3 start_scale);
  // Scaling measured along the unit world `axis` through the press point, from the centre's
  // closest point on that line.
  void AxisScaleBegin(glm::vec3 point, glm::vec3 center, glm::vec3 axis, glm::vec3 start_scale);
  // Scaling measured from the centre by a point dragged in the world plane (n, d).
  void PlaneScaleBegin(glm::vec3 point, glm::vec3 center, glm::vec4 plane, glm::vec3 start_scale);
  // `factors` := the factor relative to the press, the same in all three components, for the
  // mouse at pixel (x, y) counted from the view's bottom-left pixel, y upwards.
  void ScaleUpdate(int x, int y, glm::vec3& factors);

  // The camera must be set before a drag begins; it is not owned.
  void SetSceneCamera(const SceneCamera* camera) { translator_.SetSceneCamera(camera); }
  const SceneCamera* GetSceneCamera() const { return translator_.GetSceneCamera(); }

  glm::vec3 GetReferencePoint() const { return reference_point_; }
  glm::vec3 GetStartScale() const { return start_scale_; }
  const Translator& GetTranslator() const { return translator_; }
  bool IsUniform() const { return uniform_; }

 private:
  glm::vec3 reference_point_;  // world; the distances of the non-uniform modes are measured from it
  glm::vec3 start_scale_;
  Translator translator_;
  bool uniform_;
};
