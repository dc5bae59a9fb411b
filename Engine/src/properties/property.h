#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

#include "callback_set.h"

class Animatable;
class GroupProperty;
class Material;
class Mesh;
class ShaderProgram;
class Texture;

// A named, typed, editable value with locked and hidden flags, a notify switch and the callback
// sets through which its listeners learn of changes.
//
// Each kind overrides only the `Set` overloads of its own type; the others are programming errors
// (assertions). While the notify switch is off every setter stores silently. Owners delete
// properties through `Property*`.
class Property {
 public:
  explicit Property(const std::string& name);
  virtual ~Property() = default;

  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  virtual void Set(bool value);
  virtual void Set(int value);
  virtual void Set(double value);
  virtual void Set(std::string value);
  virtual void Set(glm::mat4 value);
  virtual void Set(glm::vec3 value);
  virtual void Set(glm::vec4 value);
  virtual void Set(ShaderProgram* value);
  virtual void Set(Mesh* value);
  virtual void Set(Texture* value);
  virtual void Set(Material* value);

  // Copies value and flags from a property of the same kind, silently; never the name or a curve.
  // Does nothing for null or for another kind.
  virtual void CopyFrom(Property* other) = 0;

  // This property as an animatable one or as a group, or null: what the per-frame update asks of
  // every property, answered without a cast.
  virtual Animatable* AsAnimatable() { return nullptr; }
  virtual GroupProperty* AsGroup() { return nullptr; }

  const std::string& GetName() const { return name_; }

  bool IsLocked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }

  // Invokes hidden_changed_ when the flag changes and notify is on.
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool hidden);

  bool IsNotifying() const { return notify_; }
  void SetNotify(bool notify) { notify_ = notify; }

  // Fired with the new hidden state.
  CallbackSet<bool> hidden_changed_;

 protected:
  // Copies locked, hidden and notify; used by the kinds' CopyFrom.
  void CopyFlagsFrom(const Property& other);

 private:
  std::string name_;
  bool locked_ = false;
  bool hidden_ = false;
  bool notify_ = true;
};
