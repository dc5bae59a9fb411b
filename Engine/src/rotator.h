#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class SceneCamera;

// Turns a mouse drag into turns of an object: about a given world axis, or, without an axis, about
// an axis perpendicular to the mouse motion like a trackball.
//
// An axis drag works in one of two ways, chosen at the press from how the axis is seen: an axis
// pointing roughly along the view direction (angular mode) follows the mouse's angle around the
// rotation centre on screen; any other (linear mode) turns by the mouse's distance from the line
// through the press point along the axis's screen direction. Every update reports the turn since
// the previous one; `last_angle_` is the turn reached so far in angular and linear mode, and
// `last_mouse_` the previous mouse position in free mode. Updates never report a non-finite turn:
// where the geometry gives none (a centre in the camera's own plane), the turn is 0.
class Rotator {
 public:
  Rotator();

  // `point` is the pressed point in view space, `axis` a world axis or (0, 0, 0) for free
  // rotation, `center` the world centre of rotation.
  void RotationBegin(glm::vec3 point, glm::vec3 axis, glm::vec3 center);
  // The world axis to turn about and the angle in degrees since the previous update, for the mouse
  // at pixel (x, y) counted from the view's bottom-left pixel, y upwards.
  void RotationUpdate(int x, int y, glm::vec3& axis, double& degrees);

  // The camera must be set before a drag begins; it is not owned.
  void SetSceneCamera(const SceneCamera* camera) { scene_camera_ = camera; }
  const SceneCamera* GetSceneCamera() const { return scene_camera_; }
  // Turns per pixel in linear mode.
  void SetLinearFactor(float factor) { linear_factor_ = factor; }
  float GetLinearFactor() const { return linear_factor_; }
  double GetFreeSpeed() const { return free_speed_; }

  glm::vec3 GetAxis() const { return axis_; }
  bool IsAngularMode() const { return angular_mode_; }
  bool IsFreeMode() const { return free_mode_; }

 private:
  glm::vec2 screen_direction_;  // unit; linear mode
  glm::vec2 press_screen_;      // pixel position of the press point
  glm::vec2 center_screen_;     // pixel position of the rotation centre; angular mode
  glm::vec3 axis_;              // world axis of the drag
  glm::vec3 last_mouse_;        // previous mouse position; free mode
  double free_speed_;           // degrees per pixel; free mode
  float last_angle_;            // degrees reached at the last update
  float linear_factor_;         // turns per pixel; linear mode
  const SceneCamera* scene_camera_;
  bool angular_mode_;
  bool free_mode_;
  // Angular mode: +1 when the axis points towards the viewer, -1 when away, so that the object
  // turns the way the mouse goes round the centre either way.
  float angular_sign_;
};
