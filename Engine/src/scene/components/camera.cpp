/*
 * Keeps a Camera's projection matrix in step with its seven properties. The constructor registers
 * a listener on each property, and every listener recomputes the projection; the int and bool
 * variants only match those properties' signal types. DuplicateComponent builds a camera, copies
 * values in and then recomputes explicitly.
 */
#include "scene/components/camera.h"

#include "scene/scenemanager/scene_manager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

Camera::Camera(double fov, int width, int height, double near_plane, double far_plane,
               double orthographic_width)
    : projection_(1.0f),
      render_width_("Render Width (px)", true, width),
      render_height_("Render Height (px)", true, height),
      near_plane_("Near Plane", near_plane),
      far_plane_("Far Plane", far_plane),
      perspective_("Perspective Camera?", true),
      fov_("FOV", fov),
      orthographic_width_("Orthographic View Width",
                          orthographic_width < 0.0 ? 5.0 : orthographic_width) {
  // CopyPropertiesFrom pairs properties by index, so this order must be the same in every camera.
  properties_ = {&render_width_, &render_height_, &near_plane_,       &far_plane_,
                 &perspective_,  &fov_,           &orthographic_width_};
  render_width_.value_changed_.Add(this, &Camera::CalculateProjectionI);
  render_height_.value_changed_.Add(this, &Camera::CalculateProjectionI);
  near_plane_.value_changed_.Add(this, &Camera::CalculateProjection);
  far_plane_.value_changed_.Add(this, &Camera::CalculateProjection);
  perspective_.value_changed_.Add(this, &Camera::CalculateProjectionB);
  fov_.value_changed_.Add(this, &Camera::CalculateProjection);
  orthographic_width_.value_changed_.Add(this, &Camera::CalculateProjection);
  // The listeners were added only after the properties took their initial values, so the first
  // projection is computed by hand here.
  CalculateProjection(0.0);
}

Component* Camera::DuplicateComponent() const {
  auto* copy = new Camera(fov_.Get(), render_width_.Get(), render_height_.Get(), near_plane_.Get(),
                          far_plane_.Get());
  copy->CopyPropertiesFrom(properties_);
  // The copy above notifies nobody, so the constructor's projection may be stale (another
  // orthographic width, or perspective where the source is orthographic).
  copy->CalculateProjection(0.0);
  return copy;
}

void Camera::CalculateProjection(double) {
  const double aspect =
      static_cast<double>(render_width_.Get()) / static_cast<double>(render_height_.Get());
  if (perspective_.Get()) {
    const double near_plane = near_plane_.Get();
    const double far_plane = far_plane_.Get();
    // FOV is vertical and in degrees, and the constant is pi/180. Example: FOV 90 gives tan 45° =
    // 1, so [1][1] = 1, and at 1280x720 [0][0] = 720/1280 = 0.5625.
    const double tan_half_fov = std::tan(fov_.Get() * 0.017453292519943295 / 2.0);
    glm::dmat4 projection(0.0);
    projection[0][0] = 1.0 / (aspect * tan_half_fov);
    projection[1][1] = 1.0 / tan_half_fov;
    // [2][2] and [3][2] map view depth -near to clip -1 and -far to +1. [2][3] = -1 copies -z into
    // w for the perspective divide.
    projection[2][2] = -(far_plane + near_plane) / (far_plane - near_plane);
    projection[2][3] = -1.0;
    projection[3][2] = -2.0 * far_plane * near_plane / (far_plane - near_plane);
    projection_ = glm::mat4(projection);
  } else {
    const double half_width = orthographic_width_.Get() * 0.5;
    // The height follows from the width and the aspect: width 5 at 1280x720 gives half extents of
    // 2.5 and 1.40625.
    const double half_height = orthographic_width_.Get() / aspect * 0.5;
    projection_ = glm::mat4(
        glm::ortho(-half_width, half_width, -half_height, half_height, -10.0, 10.0));
  }
}

void Camera::CalculateProjectionI(int) { CalculateProjection(0.0); }

void Camera::CalculateProjectionB(bool) { CalculateProjection(0.0); }

void Camera::Serialize(SceneManager& manager) { manager.Serialize(this); }
