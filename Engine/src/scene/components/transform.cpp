#include "scene/components/transform.h"

#include "scene/scenemanager/scene_manager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Degrees to radians and back as the editor has always rounded them: single precision for the
// stored angles, double precision for the angle handed to Rotate.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr double kDegToRadD = 0.017453292519943295;

// Rx(a) x Ry(b) x Rz(c) of the Euler angles in degrees.
glm::mat4 EulerRotation(const glm::vec3& degrees) {
  const glm::vec3 radians = degrees * kDegToRad;
  return glm::eulerAngleXYZ(radians.x, radians.y, radians.z);
}

}  // namespace

Transform::Transform()
    : translation_("Translation", glm::vec3(0.0f)),
      rotation_("Rotation", glm::vec3(0.0f)),
      scale_("Scale", glm::vec3(1.0f)),
      matrix_forced_(false),
      matrix_(1.0f),
      forced_matrix_(1.0f),
      orientation_(1.0f, 0.0f, 0.0f, 0.0f) {
  properties_ = {&translation_, &rotation_, &scale_};
  translation_.value_changed_.Add(this, &Transform::Update);
  scale_.value_changed_.Add(this, &Transform::Update);
  rotation_.value_changed_.Add(this, &Transform::Update);
}

Component* Transform::DuplicateComponent() const {
  auto* copy = new Transform();
  copy->CopyPropertiesFrom(properties_);
  copy->Recompute();
  return copy;
}

void Transform::ForceMatrix(glm::mat4 matrix) {
  forced_matrix_ = matrix;
  matrix_forced_ = true;
}

namespace {

bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What is left of a column once the directions before it are taken out has no direction of its
// own when it is at most this fraction of the longest column: the axis is scaled to (nearly)
// nothing, or lies in the plane of the others.
constexpr float kNoDirection = 1e-6f;

}  // namespace

bool Transform::SetFromMatrix(glm::mat4 matrix) {
  const glm::vec3 translation(matrix[3]);

  // Gram-Schmidt on the first three columns: their lengths are the scale, the orthonormalised
  // columns the rotation; whatever shear there was is dropped.
  glm::vec3 column[3] = {glm::vec3(matrix[0]), glm::vec3(matrix[1]), glm::vec3(matrix[2])};
  const float longest = std::max(glm::length(column[0]),
                                 std::max(glm::length(column[1]), glm::length(column[2])));
  if (!std::isfinite(longest) || !IsFinite(translation)) return false;
  const float negligible = kNoDirection * longest;

  glm::vec3 scale(0.0f);
  glm::vec3 rest[3];
  bool has_direction[3] = {false, false, false};
  glm::vec3 found[3];
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    glm::vec3 c = column[i];
    for (int j = 0; j < count; ++j) c -= glm::dot(found[j], c) * found[j];
    const float length = glm::length(c);
    if (length > negligible && length > 0.0f) {
      scale[i] = length;
      column[i] = c / length;
      found[count++] = column[i];
      has_direction[i] = true;
    } else {
      rest[i] = c;
    }
  }

  if (count == 0) {
    // Every axis is scaled to nothing: the object is a point, whatever its rotation.
    translation_.Set(translation);
    scale_.Set(glm::vec3(0.0f));
    return true;
  }
  if (count == 3) {
    if (glm::dot(column[0], glm::cross(column[1], column[2])) < 0.0f) {
      scale = -scale;
      for (glm::vec3& c : column) c = -c;
    }
  } else {
    // An axis without a direction of its own is scaled to (nearly) nothing, so any direction
    // that completes a right-handed basis places the object the same; its scale is what is left
    // of the column along that direction.
    if (count == 1) {
      const int a = has_direction[0] ? 0 : (has_direction[1] ? 1 : 2);
      const int b = (a + 1) % 3;
      // The basis axis least along the known direction.
      glm::vec3 helper(0.0f);
      const glm::vec3 magnitude = glm::abs(column[a]);
      const int least = magnitude.x <= magnitude.y ? (magnitude.x <= magnitude.z ? 0 : 2)
                                                   : (magnitude.y <= magnitude.z ? 1 : 2);
      helper[least] = 1.0f;
      column[b] = glm::normalize(helper - glm::dot(column[a], helper) * column[a]);
      scale[b] = glm::dot(rest[b], column[b]);
      has_direction[b] = true;
    }
    for (int k = 0; k < 3; ++k) {
      if (has_direction[k]) continue;
      column[k] = glm::cross(column[(k + 1) % 3], column[(k + 2) % 3]);
      scale[k] = glm::dot(rest[k], column[k]);
    }
  }
  const glm::mat3 rotation(column[0], column[1], column[2]);

  // The Euler angles of the inverse rotation, negated, are those of Rx x Ry x Rz.
  const glm::quat q = glm::quat_cast(glm::transpose(rotation));
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float angle_x = std::atan2(2.0f * (w * x + y * z), w * w - x * x - y * y + z * z);
  const float angle_y = std::asin(glm::clamp(-2.0f * (x * z - w * y), -1.0f, 1.0f));
  const float angle_z = std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
  const glm::vec3 degrees = -kRadToDeg * glm::vec3(angle_x, angle_y, angle_z);
  if (!IsFinite(scale) || !IsFinite(degrees)) return false;

  translation_.Set(translation);
  scale_.Set(scale);
  rotation_.Set(degrees);
  return true;
}

void Transform::Translate(glm::vec3 offset, Space space) {
  if (space == Space::Local) offset = orientation_ * offset;
  translation_.Set(translation_.Get() + offset);
}

void Transform::Rotate(glm::vec3 axis, double degrees) {
  if (glm::dot(axis, axis) < 1.1920929e-7f || std::abs(degrees) < 2.220446049250313e-16) return;
  const float radians = static_cast<float>(degrees * kDegToRadD);
  // Post-multiplying turns the object about the axis of its own frame.
  const glm::mat4 m = glm::rotate(EulerRotation(rotation_.Get()), radians, glm::normalize(axis));
  const float t1 = std::atan2(m[2][1], m[2][2]);
  const float c2 = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]);
  const float t2 = std::atan2(-m[2][0], c2);
  const float s1 = std::sin(t1);
  const float c1 = std::cos(t1);
  const float t3 = std::atan2(s1 * m[0][2] - c1 * m[0][1], c1 * m[1][1] - s1 * m[1][2]);
  rotation_.Set(-kRadToDeg * glm::vec3(t1, t2, t3));
}

void Transform::CopyFrom(const Transform& other) {
  CopyPropertiesFrom(other.properties_);
  Recompute();
}

void Transform::Update(glm::vec3) { Recompute(); }

void Transform::Recompute() {
  const glm::mat4 rotation = EulerRotation(rotation_.Get());
  orientation_ = glm::quat_cast(glm::mat3(rotation));
  matrix_ = glm::translate(glm::mat4(1.0f), translation_.Get()) * rotation *
            glm::scale(glm::mat4(1.0f), scale_.Get());
}

void Transform::Serialize(SceneManager& manager) { manager.Serialize(this); }
