#pragma once

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "properties/vec3_property.h"
#include "scene/components/component.h"

// The frame an offset given to Transform::Translate is expressed in.
enum class Space : int32_t {
  World = 0,  // the parent's frame: the offset is used unchanged
  Local = 1,  // the object's own frame: the offset is first turned by the object's rotation
};

// Places a scene object relative to its parent: translation, Euler rotation in degrees and scale,
// and the matrix T x Rx x Ry x Rz x S computed from them.
//
// Invariant: until ForceMatrix is first called, `matrix_` equals the matrix of the current
// property values (every property change recomputes it) and `orientation_` is the rotation part
// of that matrix. From the first ForceMatrix on, GetMatrix returns the forced matrix for the life
// of the transform, while the properties keep their values and listeners.
class Transform : public Component {
 public:
  Transform();
  ~Transform() override = default;

  ComponentType GetType() const override { return ComponentType::Transform; }
  ComponentType GetCategory() const override { return ComponentType::Transform; }
  // The copy is computed from its copied properties and never forced.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // The forced matrix once there is one, else the computed one; only returns a stored matrix.
  glm::mat4 GetMatrix() const { return matrix_forced_ ? forced_matrix_ : matrix_; }
  // Overrides the matrix for good, silently; the properties are left as they are.
  void ForceMatrix(glm::mat4 matrix);
  // Decomposes the matrix (shear and perspective are dropped) and sets Translation, then Scale,
  // then Rotation, each with its listeners. Does not undo a forced matrix. An axis scaled to
  // nothing keeps the placement: its direction is made up to complete the rotation, and a matrix
  // that scales every axis to nothing leaves Rotation as it is. A matrix holding non-finite
  // numbers, or one whose decomposition would, sets nothing and gives false.
  bool SetFromMatrix(glm::mat4 matrix);

  // Adds the offset to Translation; in local space the offset is first turned by the rotation.
  void Translate(glm::vec3 offset, Space space);
  // Turns the object by `degrees` about `axis` given in its own frame and stores the result as
  // new Euler angles (Y within -90..90, X and Z within -180..180). A (near) zero axis or angle
  // changes nothing and notifies nobody.
  void Rotate(glm::vec3 axis, double degrees);

  // Copies value and flags of the three properties silently and recomputes the matrix; a forced
  // matrix of either transform is not copied.
  void CopyFrom(const Transform& other);

  glm::quat GetOrientation() const { return orientation_; }

  Vec3Property translation_;
  Vec3Property rotation_;  // degrees about X, Y and Z
  Vec3Property scale_;

 private:
  // Listener of the three properties; the value is not used.
  void Update(glm::vec3 value);
  void Recompute();

  // GetMatrix reads the flag and one matrix on every draw: the two sit together.
  bool matrix_forced_;
  glm::mat4 matrix_;
  glm::mat4 forced_matrix_;
  glm::quat orientation_;
};
