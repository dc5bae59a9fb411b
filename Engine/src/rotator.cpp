#include "rotator.h"

#include "project_to_screen.h"
#include "scene/scene_camera.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <cassert>
#include <cmath>

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
// Above this |z| of the view-space axis the axis counts as pointing along the view direction.
constexpr double kAngularModeLimit = 0.9;
constexpr double kFreeSpeed = 0.5;

bool IsFinite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Degrees of the direction from `from` to `to` on screen, counter-clockwise from +x.
float ScreenAngle(glm::vec2 from, glm::vec2 to) {
  const double dx = static_cast<double>(to.x) - static_cast<double>(from.x);
  const double dy = static_cast<double>(to.y) - static_cast<double>(from.y);
  return static_cast<float>(std::atan2(dy, dx) * kRadiansToDegrees);
}

// The same turn as `degrees`, taken the short way round (-180..180), so that the mouse crossing
// the negative x axis around the centre does not show up as a turn of almost a whole circle.
float ShortestTurn(float degrees) {
  if (degrees > 180.0f) return degrees - 360.0f;
  if (degrees < -180.0f) return degrees + 360.0f;
  return degrees;
}

}  // namespace

Rotator::Rotator()
    : screen_direction_(0.0f),
      press_screen_(0.0f),
      center_screen_(0.0f),
      axis_(0.0f),
      last_mouse_(0.0f),
      free_speed_(1.0),
      last_angle_(0.0f),
      linear_factor_(0.001f),
      scene_camera_(nullptr),
      angular_mode_(false),
      free_mode_(false),
      angular_sign_(1.0f) {}

void Rotator::RotationBegin(glm::vec3 point, glm::vec3 axis, glm::vec3 center) {
  assert(scene_camera_ != nullptr);
  free_speed_ = kFreeSpeed;
  press_screen_ = ProjectToScreen(*scene_camera_, point);
  angular_sign_ = 1.0f;

  if (glm::dot(axis, axis) > 0.0f) {
    free_mode_ = false;
    const glm::mat4 m = scene_camera_->GetTransform();
    const glm::vec3 view_axis = glm::vec3(glm::inverse(m) * glm::vec4(axis, 0.0f));
    const glm::vec2 along = press_screen_ - ProjectToScreen(*scene_camera_, point + view_axis);
    const float along_length = glm::length(along);
    // An axis whose screen image is a single point is seen end on, whatever its z.
    const bool seen_end_on = !(along_length > 0.0f) || !IsFinite(along / along_length);
    screen_direction_ = seen_end_on ? glm::vec2(0.0f) : along / along_length;

    if (std::abs(static_cast<double>(view_axis.z)) > kAngularModeLimit || seen_end_on) {
      angular_mode_ = true;
      angular_sign_ = view_axis.z < 0.0f ? -1.0f : 1.0f;
      const glm::vec3 view_center = glm::vec3(glm::inverse(m) * glm::vec4(center, 1.0f));
      center_screen_ = ProjectToScreen(*scene_camera_, view_center);
      last_angle_ = ScreenAngle(center_screen_, press_screen_);
    } else {
      angular_mode_ = false;
      last_angle_ = 0.0f;
    }
    axis_ = axis;
  } else {
    free_mode_ = true;
    last_mouse_ = glm::vec3(std::trunc(press_screen_.x), std::trunc(press_screen_.y), 0.0f);
  }
}

void Rotator::RotationUpdate(int x, int y, glm::vec3& axis, double& degrees) {
  assert(scene_camera_ != nullptr);
  const glm::vec2 mouse(static_cast<float>(x), static_cast<float>(y));

  if (free_mode_) {
    const glm::vec3 mouse3(mouse, 0.0f);
    const glm::vec3 d = mouse3 - last_mouse_;
    last_mouse_ = mouse3;
    // The axis lies in the view plane, perpendicular to the motion; it is turned from the
    // camera's frame into the world so that the drag rolls the object under the mouse however
    // the camera is oriented.
    const glm::vec3 view_axis(d.y, -d.x, 0.0f);
    const glm::vec3 world_axis =
        glm::vec3(scene_camera_->GetTransform() * glm::vec4(view_axis, 0.0f));
    const double turn = -(static_cast<double>(glm::length(d)) * free_speed_);
    if (!IsFinite(world_axis) || !std::isfinite(turn)) {
      axis = glm::vec3(0.0f);
      degrees = 0.0;
      return;
    }
    axis = world_axis;
    degrees = turn;
    return;
  }

  axis = axis_;
  float reached;
  float turn;
  if (angular_mode_) {
    reached = ScreenAngle(center_screen_, mouse);
    turn = angular_sign_ * ShortestTurn(reached - last_angle_);
  } else {
    const glm::vec2 d = mouse - press_screen_;
    const glm::vec2 dir = screen_direction_;
    const float t = glm::dot(d, dir);
    float s = glm::length(d - t * dir);
    if (d.x * dir.y - d.y * dir.x > 0.0f) s = -s;
    reached = s * linear_factor_ * 360.0f;
    turn = reached - last_angle_;
  }
  if (!std::isfinite(reached) || !std::isfinite(turn)) {
    // A finite angle after a start without one becomes the new start.
    if (std::isfinite(reached)) last_angle_ = reached;
    degrees = 0.0;
    return;
  }
  degrees = turn;
  last_angle_ = reached;
}
