#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/mat4x4.hpp>

#include "callback_set.h"
#include "scene/components/component.h"

class Scene;
class Transform;

// One node of a scene's tree: a name, a process-wide unique id, the components that give it
// behaviour (always a Transform, at most one component per category), a parent, children and the
// editor's flags, with a callback set for every change that others follow.
//
// Ownership: the object owns its components (`components_`, by category, deleted with the
// object or by RemoveComponent). It owns neither its parent nor its children; the scene owns every
// object and keeps `parent_` and the parent's `children_` in step. Destroying an object fires
// nothing and touches neither parent nor children.
class SceneObject {
 public:
  explicit SceneObject(const std::string& name);
  virtual ~SceneObject();

  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  uint64_t GetUID() const { return uid_; }
  const std::string& GetName() const { return name_; }
  SceneObject* GetParent() const { return parent_; }
  bool IsEnabled() const { return enabled_; }
  bool IsHidden() const { return hidden_; }
  bool IsInternal() const { return internal_; }

  // The category-1 component; every object has one.
  Transform* GetTransform() const {
    Transform* xform = transform_;
    assert(xform != nullptr);
    return xform;
  }

  // A copy of the children in ascending uid order, safe to walk while the tree changes.
  std::vector<SceneObject*> GetChildren() const { return children_; }
  // The children themselves, in ascending uid order, for walks that change no parent: moving,
  // adding or deleting an object invalidates the reference and its iterators.
  const std::vector<SceneObject*>& Children() const { return children_; }

  // Ascending category order.
  std::vector<Component*> GetComponents() const {
    std::vector<Component*> components;
    for (Component* component : components_) {
      if (component != nullptr) components.push_back(component);
    }
    return components;
  }

  // The component filed under `category` if it is a T (or derived from T), else null.
  template <typename T>
  T* GetComponent(ComponentType category) const {
    const auto slot = static_cast<std::size_t>(category);
    if (slot >= components_.size()) return nullptr;
    Component* component = components_[slot];
    return component == nullptr ? nullptr : dynamic_cast<T*>(component);
  }

  // The product of the ancestors' transform matrices, root first: M(root) x ... x M(parent).
  // The identity for an object without parent; the object's own transform is not included.
  glm::mat4 GetParentWorldMatrix() const;

  // Each setter that notifies stays silent when the value does not change.
  void SetName(std::string name);
  void SetEnabled(bool enabled);
  void SetHidden(bool hidden);
  // Silent. Setting the flag also sets it on the whole subtree; clearing it affects this object
  // only.
  void SetInternal(bool internal);
  // Moves the object into the new parent's children and notifies parent_changed_, unless the
  // parent already has that uid. No cycle check and no change to the Transform: the scene's
  // re-parenting does both.
  void SetParent(SceneObject& parent);

  // Constructs a T with its default constructor and adds it as AddComponent(Component*) does.
  template <typename T>
  T* AddComponent() {
    static_assert(std::is_base_of<Component, T>::value, "T must be a component");
    T* component = new T();
    AddComponent(static_cast<Component*>(component));
    return component;
  }
  // Takes ownership of a non-null component and files it under its category. A light fires
  // light_added_ and a particle system particle_system_added_ with this object before the
  // component is stored; component_added_ fires once it is. A component already filed under that
  // category is first removed as by RemoveComponent, so subscribers drop it before it goes.
  Component* AddComponent(Component* component);
  // Deletes the component of that category, if any, then notifies component_removed_.
  void RemoveComponent(ComponentType category);

  // The uid of the next object constructed; never reset, so uids are unique for the whole run.
  static uint64_t uid_counter_;
  // Advances with every change, to any object, of what a walk over a tree depends on: objects
  // made and destroyed, children, components, and the name and internal flag. Not the enabled
  // flag, which a view turns on and off around its passes (see enabled_serial_). Whoever keeps
  // what it found in a walk compares it to know whether that still holds.
  static uint64_t tree_serial_;
  // Counts the changes of enabled flags, of all objects. The objects of the last
  // kEnabledLogSize changes are kept, change n (counted from 0) in enabled_log_[n %
  // kEnabledLogSize], so that whoever keeps the flags of many objects reads again only those
  // changed since, or all of them when it is further behind. Destroying an object advances
  // tree_serial_, so the entries made since a value of tree_serial_ name live objects while
  // that value holds.
  static constexpr std::size_t kEnabledLogSize = 64;
  static uint64_t enabled_serial_;
  static const SceneObject* enabled_log_[kEnabledLogSize];

 private:
  // The scene detaches an object from its parent before destroying it.
  friend class Scene;

  // The child list is kept sorted by uid.
  void AttachChild(SceneObject& child);
  void DetachChild(uint64_t uid);

  // What a draw reads of every object comes first, right after the vtable pointer, so that a
  // walk over many objects touches few cache lines of each; the callback sets follow below.
  Transform* transform_ = nullptr;  // the Transform among components_
  bool hidden_ = false;
  bool enabled_ = true;
  bool internal_ = false;
  std::vector<SceneObject*> children_;
  // Indexed by category; a category holds at most one component, so ascending index is
  // ascending category order. Categories are small numbers, None (0) to Collider (15).
  std::array<Component*, 16> components_{};
  uint64_t uid_;
  SceneObject* parent_ = nullptr;
  std::string name_;

 public:
  // Declared after the state for the layout's sake (see above).
  CallbackSet<Component&> component_added_;
  CallbackSet<ComponentType> component_removed_;
  CallbackSet<SceneObject&> light_added_;
  CallbackSet<SceneObject&> particle_system_added_;
  CallbackSet<std::string> name_changed_;
  CallbackSet<bool> enabled_changed_;
  CallbackSet<bool> hidden_changed_;
  CallbackSet<SceneObject&> parent_changed_;
};
