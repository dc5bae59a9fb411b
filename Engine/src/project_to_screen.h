#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class SceneCamera;

// The pixel position of a view-space point: the camera's projection, the perspective divide, then
// x from 0 at the view's left edge to the screen width at its right edge and y from 0 at the bottom
// edge to the screen height at the top. A point in the camera's own plane (clip w of 0) of a
// perspective view has no such position: the result is then not finite.
glm::vec2 ProjectToScreen(const SceneCamera& camera, glm::vec3 view_point);
