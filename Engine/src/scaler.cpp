/*
 * Converts a mouse drag into one scale factor for all three axes. Each Begin method records the
 * reference point and start scale and primes the owned translator, and one of them must run before
 * ScaleUpdate. In uniform mode ScaleUpdate uses the horizontal pixel distance from the press
 * point. Otherwise it lets the translator follow the drag and compares distances from the
 * reference point before and after.
 */
#include "scaler.h"

#include "project_to_screen.h"
#include "scene/scene_camera.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cassert>
#include <cmath>

namespace {

// Uniform scaling: relative size change per pixel of horizontal drag.
constexpr float kUniformRate = 0.01f;

}  // namespace

Scaler::Scaler() : reference_point_(0.0f), start_scale_(0.0f), uniform_(false) {}

void Scaler::ScaleBegin(glm::vec3 point, glm::vec3 center, glm::vec3 start_scale) {
  reference_point_ = center;
  start_scale_ = start_scale;
  translator_.TranslationBegin(point, glm::vec4(0.0f), glm::vec3(0.0f));
  uniform_ = true;
}

void Scaler::AxisScaleBegin(glm::vec3 point, glm::vec3 center, glm::vec3 axis,
                            glm::vec3 start_scale) {
  assert(GetSceneCamera() != nullptr);
  translator_.AxisTranslationBegin(point, axis, glm::vec3(0.0f));
  const glm::vec3 pressed = glm::vec3(GetSceneCamera()->GetTransform() * glm::vec4(point, 1.0f));
  // The reference is the point on the line through the pressed world point along `axis` that lies
  // closest to the centre, so the ratio reflects only motion along the axis.
  reference_point_ = Translator::ClosestPointOnLine(center, pressed, axis);
  start_scale_ = start_scale;
  uniform_ = false;
}

void Scaler::PlaneScaleBegin(glm::vec3 point, glm::vec3 center, glm::vec4 plane,
                             glm::vec3 start_scale) {
  reference_point_ = center;
  start_scale_ = start_scale;
  translator_.TranslationBegin(point, plane, glm::vec3(0.0f));
  uniform_ = false;
}

void Scaler::ScaleUpdate(int x, int y, glm::vec3& factors) {
  const SceneCamera* camera = GetSceneCamera();
  assert(camera != nullptr);
  float f;
  if (uniform_) {
    const float g =
        static_cast<float>(x) - ProjectToScreen(*camera, translator_.GetPoint()).x;
    // A press point without a screen position gives no distance to scale by.
    if (!std::isfinite(g)) f = 1.0f;
    else f = g > 0.0f ? 1.0f + kUniformRate * g : 1.0f / (1.0f - kUniformRate * g);
  } else {
    glm::vec3 delta;
    translator_.TranslationUpdate(x, y, delta);
    const glm::vec3 pressed =
        glm::vec3(camera->GetTransform() * glm::vec4(translator_.GetPoint(), 1.0f));
    // This is the dragged point's distance divided by its distance at the press. A press at the
    // reference point gives 0/0, which is caught below.
    f = glm::length(pressed + translator_.GetTotal() - reference_point_) /
        glm::length(pressed - reference_point_);
  }
  if (!std::isfinite(f)) f = 1.0f;
  factors = glm::vec3(f);
}
