#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "scene/components/camera.h"
#include "scene/components/transform.h"

// The editor's navigation camera: a pivot the view looks at and orbits around, an eye offset
// from it, and a Camera for the projection, sized to the view that uses it.
//
// The eye's Rotation stays (0, 0, 0) in everything the editor does, so the viewer sits on the
// pivot's local +z axis, eye Translation z units away, and looks down the pivot's -z axis. A
// perspective camera sits at the eye; an orthographic one at the pivot itself, with a view width
// that follows the eye's distance so that both projections zoom together. That width is always
// finite and positive. `screen_width_` and `screen_height_` are 0 until SetScreenSize; from then on
// the camera's render size follows them.
class SceneCamera {
 public:
  SceneCamera();
  // A camera with the same settings, screen size, pivot and eye.
  SceneCamera(const SceneCamera& other);
  SceneCamera& operator=(const SceneCamera&) = delete;

  // Camera space to world space.
  glm::mat4 GetTransform() const;
  // The world-space ray through a pixel, counted from the view's bottom-left pixel (x to the
  // right, y upwards); a mouse position (x, y) from the top-left is (x, height - 1 - y).
  void GetRay(glm::vec2 pixel, glm::vec3& origin, glm::vec3& direction) const;
  // Puts the pivot on a world point and the eye 3 units back from it.
  void SetFocus(const glm::vec3& point);
  // Turns the pivot about an axis of its own frame; an orthographic camera does not orbit.
  void Orbit(glm::vec3 axis, double degrees);
  // Moves the eye along the view axis; a positive amount moves the viewer away from the pivot.
  void Zoom(float amount);
  // Moves the pivot; in local space the delta follows the pivot's rotation.
  void Move(glm::vec3 delta, Space space);
  // Turns the eye; an orthographic camera ignores it.
  void Pan(glm::vec3 axis, double degrees);
  // Distance of a world point from the camera along the view axis.
  float GetDistance(glm::vec3 point) const;
  // The pixel size of the view; the height must be above zero.
  void SetScreenSize(unsigned width, unsigned height);

  bool IsPerspective() const { return camera_.perspective_.Get(); }

  Camera camera_;
  float screen_width_;
  float screen_height_;
  Transform eye_;    // offset of the viewer from the pivot, in the pivot's frame
  Transform pivot_;  // the point looked at (Translation) and the orbit orientation (Rotation)

 private:
  // The orthographic width that shows as much as the perspective view does at the eye's
  // distance from the pivot; an eye at or beyond the pivot counts as very close in front of it.
  double WidthAtEyeDistance() const;
  // Stores a width that is finite and positive (at least a small minimum); keeps the current
  // width for anything else.
  void SetOrthographicWidth(double width);
};
