/*
 * Turns a mouse drag into world displacements for a gizmo. A Begin call fixes the press point in
 * view space and either a world plane or an axis. Each TranslationUpdate casts the camera ray
 * through the pixel, finds where it meets the plane or the closest point on the axis to it, and
 * reports only the change since the last update.
 */
#include "translator.h"

#include "scene/scene_camera.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cassert>
#include <cmath>

namespace {

// Beyond this |axis . ray| the closest-point solution is too ill-conditioned to follow.
constexpr double kAxisRayLimit = 0.99;

bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Translator::Translator()
    : point_(0.0f),
      plane_(0.0f),
      offset_(0.0f),
      total_(0.0f),
      scene_camera_(nullptr),
      axis_mode_(false) {}

void Translator::TranslationBegin(glm::vec3 point, glm::vec4 plane, glm::vec3 offset) {
  point_ = point;
  plane_ = plane;
  offset_ = offset;
  // For a zero normal, n is the camera's -z column. The plane passes through the point -point.z
  // along n from the camera, the press point's depth: a view-space point at z = -5 gives the plane
  // 5 units along n.
  if (plane.x == 0.0f && plane.y == 0.0f && plane.z == 0.0f) {
    assert(scene_camera_ != nullptr);
    const glm::mat4 m = scene_camera_->GetTransform();
    const glm::vec3 n = -glm::vec3(m[2]);
    const glm::vec3 camera_position = glm::vec3(m * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const float d = -glm::dot(camera_position - point.z * n, n);
    plane_ = glm::vec4(n, d);
  }
  total_ = glm::vec3(0.0f);
  axis_mode_ = false;
}

void Translator::AxisTranslationBegin(glm::vec3 point, glm::vec3 axis, glm::vec3 offset) {
  point_ = point;
  // Axis mode keeps the axis in plane_.xyz; w is unused.
  plane_ = glm::vec4(axis, 0.0f);
  offset_ = offset;
  total_ = glm::vec3(0.0f);
  axis_mode_ = true;
}

void Translator::TranslationUpdate(int x, int y, glm::vec3& delta) {
  assert(scene_camera_ != nullptr);
  glm::vec3 origin;
  glm::vec3 ray;
  scene_camera_->GetRay(glm::vec2(static_cast<float>(x), static_cast<float>(y)), origin, ray);
  // The press point is taken to world space with the current camera, so the drag follows a moving
  // camera.
  const glm::vec3 pressed =
      glm::vec3(scene_camera_->GetTransform() * glm::vec4(point_, 1.0f));

  glm::vec3 reached;
  if (axis_mode_) {
    const glm::vec3 axis = glm::vec3(plane_);
    const float w = glm::dot(axis, ray);
    if (std::abs(static_cast<double>(w)) > kAxisRayLimit) {
      // Held where the drag was, so that the object neither moves nor snaps back while the
      // axis points along the ray.
      reached = pressed + total_;
    } else {
      const glm::vec3 v = origin - pressed;
      // The parameter along the unit axis of the point closest to the unit ray. The denominator 1
      // - w^2 tends to 0 as the two become parallel; at |w| = 0.99 it is about 0.02, which is why
      // kAxisRayLimit applies.
      const float t = (glm::dot(axis, v) - glm::dot(ray, v) * w) / (1.0f - w * w);
      reached = pressed + t * axis;
    }
  } else {
    reached = RayPlaneIntersection(origin, ray, plane_);
  }

  const glm::vec3 total = reached - pressed;
  const glm::vec3 change = total - total_;
  // A non-finite result reports a zero delta and keeps total_, so the next finite update still
  // measures from the last good position.
  if (!IsFinite(total) || !IsFinite(change)) {
    delta = glm::vec3(0.0f);
    return;
  }
  delta = change;
  total_ = total;
}

glm::vec3 Translator::RayPlaneIntersection(glm::vec3 origin, glm::vec3 direction,
                                           glm::vec4 plane) {
  const glm::vec3 n = glm::vec3(plane);
  // A ray parallel to the plane divides by zero; the caller filters out the non-finite result.
  const float t = -(glm::dot(n, origin) + plane.w) / glm::dot(n, direction);
  return origin + t * direction;
}

glm::vec3 Translator::ClosestPointOnLine(glm::vec3 point, glm::vec3 line_origin,
                                         glm::vec3 line_direction) {
  // Projects point - line_origin onto the direction, which is correct only for a unit direction.
  return line_origin + line_direction * glm::dot(point - line_origin, line_direction);
}
