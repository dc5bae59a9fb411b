#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class SceneCamera;

// Turns a mouse drag into a world-space displacement of a pressed point, either within a plane or
// along an axis, as seen through a navigation camera.
//
// The press point is kept in view space and taken to world space with the camera of each update,
// so a drag stays attached to the pointer while the camera itself moves (panning). `total_` is the
// displacement reached at the last update; every update reports only the change from it. The
// displacement never becomes non-finite: where the ray under the mouse meets no plane or axis
// point (a ray parallel to the plane, an unusable camera), the drag stays where it was.
class Translator {
 public:
  Translator();

  // Plane drag. `plane` is (n, d) of the world plane n . X + d = 0; a zero normal asks for the
  // plane through the press point facing the camera. `point` is the pressed point in view space.
  void TranslationBegin(glm::vec3 point, glm::vec4 plane, glm::vec3 offset);
  // Drag along the line through the press point in the direction of `axis`, a unit world vector.
  void AxisTranslationBegin(glm::vec3 point, glm::vec3 axis, glm::vec3 offset);
  // `delta` := the world displacement since the previous update (or since the Begin) for the mouse
  // at pixel (x, y), counted from the view's bottom-left pixel, y upwards. An axis that lies
  // within about 8 degrees of the ray under the mouse (|axis . ray| > 0.99) holds the drag still.
  void TranslationUpdate(int x, int y, glm::vec3& delta);

  // origin + t x direction with t = -(n . origin + d) / (n . direction); not finite for a ray
  // parallel to the plane.
  static glm::vec3 RayPlaneIntersection(glm::vec3 origin, glm::vec3 direction, glm::vec4 plane);
  // The point of the line closest to `point`, for a unit `line_direction`.
  static glm::vec3 ClosestPointOnLine(glm::vec3 point, glm::vec3 line_origin,
                                      glm::vec3 line_direction);

  // The camera must be set before a drag begins; it is not owned.
  void SetSceneCamera(const SceneCamera* camera) { scene_camera_ = camera; }
  const SceneCamera* GetSceneCamera() const { return scene_camera_; }

  glm::vec3 GetPoint() const { return point_; }
  glm::vec4 GetPlane() const { return plane_; }
  glm::vec3 GetOffset() const { return offset_; }
  glm::vec3 GetTotal() const { return total_; }
  bool IsAxisMode() const { return axis_mode_; }

 private:
  glm::vec3 point_;   // press point, view space
  glm::vec4 plane_;   // plane mode: (n, d) in world space; axis mode: the world axis in xyz
  glm::vec3 offset_;  // kept for the owner; the drag itself does not use it
  glm::vec3 total_;   // world displacement reached at the last update
  const SceneCamera* scene_camera_;
  bool axis_mode_;
};
