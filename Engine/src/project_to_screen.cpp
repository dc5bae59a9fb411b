/*
 * Projects a view-space point to pixels: projection, perspective divide, then [-1, 1] scaled to
 * [0, size], so NDC x 0 lands mid-screen.
 */
#include "project_to_screen.h"

#include "scene/scene_camera.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

glm::vec2 ProjectToScreen(const SceneCamera& camera, glm::vec3 view_point) {
  const glm::vec4 clip = camera.camera_.projection_ * glm::vec4(view_point, 1.0f);
  return glm::vec2((clip.x / clip.w + 1.0f) * camera.screen_width_ / 2.0f,
                   (clip.y / clip.w + 1.0f) * camera.screen_height_ / 2.0f);
}
