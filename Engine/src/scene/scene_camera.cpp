/*
 * Turns editor navigation into pivot and eye movements and derives the view transform, picking
 * rays and view-axis distances from them. GetTransform underlies the rest. Every call that changes
 * the eye distance or the render size recomputes the orthographic width through WidthAtEyeDistance
 * and SetOrthographicWidth, so switching projection keeps a matching view size.
 */
#include "scene/scene_camera.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The nearest the eye counts as being to the pivot when sizing an orthographic view: an eye
// zoomed onto or through the pivot still gives a small, positive width.
constexpr float kMinEyeDistance = 0.01f;
// The narrowest orthographic view: keeps the projection's 2 / width finite.
constexpr double kMinOrthographicWidth = 1e-4;

constexpr double kPi = 3.14159265358979323846;

}  // namespace

SceneCamera::SceneCamera()
    : camera_(45.0, 1280, 720, static_cast<double>(0.1f), 100.0, 5.0),
      screen_width_(0.0f),
      screen_height_(0.0f) {}

// Camera takes no projection flag in its constructor, so the perspective setting is copied after
// construction, along with eye and pivot.
SceneCamera::SceneCamera(const SceneCamera& other)
    : camera_(other.camera_.fov_.Get(), other.camera_.render_width_.Get(),
              other.camera_.render_height_.Get(), other.camera_.near_plane_.Get(),
              other.camera_.far_plane_.Get(), other.camera_.orthographic_width_.Get()),
      screen_width_(other.screen_width_),
      screen_height_(other.screen_height_) {
  camera_.perspective_.Set(other.camera_.perspective_.Get());
  eye_.CopyFrom(other.eye_);
  pivot_.CopyFrom(other.pivot_);
}

glm::mat4 SceneCamera::GetTransform() const {
  // The eye matrix is on the right, so its offset acts in the pivot's rotated frame: an eye at (0,
  // 0, 3) puts the viewer 3 units along the pivot's local +z.
  if (IsPerspective()) return pivot_.GetMatrix() * eye_.GetMatrix();
  return pivot_.GetMatrix();
}

void SceneCamera::GetRay(glm::vec2 pixel, glm::vec3& origin, glm::vec3& direction) const {
  const glm::mat4 m = GetTransform();
  // Pixel centres, measured from the middle of the view.
  const float px = pixel.x - screen_width_ * 0.5f + 0.5f;
  const float py = pixel.y - screen_height_ * 0.5f + 0.5f;
  if (IsPerspective()) {
    // Focal length in pixels; fov * pi / 360 is half the field of view in radians. With height 720
    // and fov 90, tan is 1 and focal is 360, so pixel y 719 (py 359.5) leaves at about 45 degrees.
    const float focal =
        screen_height_ / static_cast<float>(2.0 * std::tan(camera_.fov_.Get() * kPi / 360.0));
    origin = glm::vec3(m * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    direction = glm::normalize(glm::vec3(m * glm::vec4(glm::normalize(glm::vec3(px, py, -focal)), 0.0f)));
  } else {
    // World units per pixel, so ray origins span the orthographic width on the pivot plane and
    // every ray shares the -z direction.
    const float s = static_cast<float>(camera_.orthographic_width_.Get()) / screen_width_;
    origin = glm::vec3(m * glm::vec4(px * s, py * s, 0.0f, 1.0f));
    direction = glm::normalize(glm::vec3(m * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
  }
}

void SceneCamera::SetFocus(const glm::vec3& point) {
  eye_.translation_.Set(glm::vec3(0.0f, 0.0f, 3.0f));
  pivot_.translation_.Set(point);
  SetOrthographicWidth(WidthAtEyeDistance());
}

void SceneCamera::Orbit(glm::vec3 axis, double degrees) {
  if (IsPerspective()) pivot_.Rotate(axis, degrees);
}

void SceneCamera::Zoom(float amount) {
  const float before = std::max(eye_.translation_.Get().z, kMinEyeDistance);
  eye_.Translate(glm::vec3(0.0f, 0.0f, amount), Space::Local);
  const float after = std::max(eye_.translation_.Get().z, kMinEyeDistance);
  // Scales the width by the ratio of clamped distances: eye z 3 zoomed by 3 becomes 6 and doubles
  // the width; once both clamp to kMinEyeDistance the width stays.
  SetOrthographicWidth(camera_.orthographic_width_.Get() * after / before);
}

void SceneCamera::Move(glm::vec3 delta, Space space) { pivot_.Translate(delta, space); }

void SceneCamera::Pan(glm::vec3 axis, double degrees) {
  if (IsPerspective()) eye_.Rotate(axis, degrees);
}

float SceneCamera::GetDistance(glm::vec3 point) const {
  const glm::vec4 local = glm::inverse(GetTransform()) * glm::vec4(point, 1.0f);
  return std::abs(local.z);
}

void SceneCamera::SetScreenSize(unsigned width, unsigned height) {
  // WidthAtEyeDistance divides by the render height.
  assert(height > 0);
  screen_width_ = static_cast<float>(width);
  screen_height_ = static_cast<float>(height);
  camera_.render_width_.Set(static_cast<int>(width));
  camera_.render_height_.Set(static_cast<int>(height));
  // A screen width of 0 gives aspect 0 and a width of 0, which SetOrthographicWidth rejects,
  // keeping the previous width.
  SetOrthographicWidth(WidthAtEyeDistance());
}

double SceneCamera::WidthAtEyeDistance() const {
  const float distance = std::max(eye_.translation_.Get().z, kMinEyeDistance);
  const double aspect = static_cast<double>(camera_.render_width_.Get()) /
                        static_cast<double>(camera_.render_height_.Get());
  // Distance 3, fov 90 and 1280x720 give 2 * 3 * 1 * 1.78, about 10.7 units.
  return 2.0 * distance * std::tan(camera_.fov_.Get() * 0.5 * kPi / 180.0) * aspect;
}

void SceneCamera::SetOrthographicWidth(double width) {
  // The negated comparison also rejects NaN.
  if (!std::isfinite(width) || !(width > 0.0)) return;
  camera_.orthographic_width_.Set(std::max(width, kMinOrthographicWidth));
}
