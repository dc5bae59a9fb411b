/*
 * Keeps each object's component slots, uid-sorted child list and flags in step and announces
 * changes through the object's callback sets. The static serials and enabled log let observers
 * detect tree or flag changes cheaply. SetParent drives AttachChild and DetachChild.
 */
#include "scene/scene_object.h"

#include "scene/components/transform.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cassert>
#include <utility>

uint64_t SceneObject::uid_counter_ = 0;
uint64_t SceneObject::tree_serial_ = 0;
uint64_t SceneObject::enabled_serial_ = 0;
const SceneObject* SceneObject::enabled_log_[SceneObject::kEnabledLogSize] = {};

// Post-increment gives the first object uid 0; the Transform added here keeps GetTransform
// non-null.
SceneObject::SceneObject(const std::string& name) : uid_(uid_counter_++), name_(name) {
  ++tree_serial_;
  AddComponent<Transform>();
}

SceneObject::~SceneObject() {
  ++tree_serial_;
  // Components are deleted directly, not through RemoveComponent, so no component_removed_ fires.
  for (Component* component : components_) delete component;
}

namespace {

bool UidBefore(const SceneObject* object, uint64_t uid) { return object->GetUID() < uid; }

}  // namespace

void SceneObject::AttachChild(SceneObject& child) {
  ++tree_serial_;
  // Binary search in the uid-sorted list: with children 2, 5, 9, attaching 7 inserts before 9; an
  // equal uid replaces the entry instead of duplicating it.
  auto it = std::lower_bound(children_.begin(), children_.end(), child.uid_, UidBefore);
  if (it != children_.end() && (*it)->uid_ == child.uid_) {
    *it = &child;
  } else {
    children_.insert(it, &child);
  }
}

void SceneObject::DetachChild(uint64_t uid) {
  ++tree_serial_;
  auto it = std::lower_bound(children_.begin(), children_.end(), uid, UidBefore);
  if (it != children_.end() && (*it)->uid_ == uid) children_.erase(it);
}

glm::mat4 SceneObject::GetParentWorldMatrix() const {
  // Walk up collecting the ancestors, then multiply root first.
  std::vector<const SceneObject*> ancestors;
  // Ancestors are gathered nearest first and multiplied in reverse, so root R and parent P give
  // M(R) x M(P).
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) ancestors.push_back(p);
  glm::mat4 world(1.0f);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    world = world * (*it)->GetTransform()->GetMatrix();
  return world;
}

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  ++tree_serial_;
  name_changed_.Invoke(name_);
}

void SceneObject::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The slot is taken before the count advances: change 70 lands in slot 6, overwriting change 6.
  enabled_log_[enabled_serial_ % kEnabledLogSize] = this;
  ++enabled_serial_;
  enabled_changed_.Invoke(enabled_);
}

void SceneObject::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  hidden_changed_.Invoke(hidden_);
}

void SceneObject::SetInternal(bool internal) {
  // The serial advances even when the flag keeps its value; clearing is not passed down, so
  // children stay internal.
  internal_ = internal;
  ++tree_serial_;
  if (!internal) return;
  for (SceneObject* child : children_) child->SetInternal(true);
}

void SceneObject::SetParent(SceneObject& parent) {
  // Compared by uid, so setting the same parent again detaches nothing and fires nothing.
  if (parent_ != nullptr && parent_->uid_ == parent.uid_) return;
  if (parent_ != nullptr) parent_->DetachChild(uid_);
  parent_ = &parent;
  parent.AttachChild(*this);
  parent_changed_.Invoke(parent);
}

Component* SceneObject::AddComponent(Component* component) {
  assert(component != nullptr);
  const ComponentType category = component->GetCategory();
  // With the slot emptied first, light and particle-system subscribers find no component of this
  // category while they run.
  RemoveComponent(category);

  const ComponentType type = component->GetType();
  if (type == ComponentType::PointLight || type == ComponentType::DirectionalLight)
    light_added_.Invoke(*this);
  else if (type == ComponentType::ParticleSystem)
    particle_system_added_.Invoke(*this);

  // A subscriber above may have filed a component under this category meanwhile; the new one
  // still wins, and the other is removed the same way.
  RemoveComponent(category);
  const auto slot = static_cast<std::size_t>(category);
  assert(slot < components_.size() && "a component's category is a small number");
  components_[slot] = component;
  ++tree_serial_;
  if (category == ComponentType::Transform) transform_ = dynamic_cast<Transform*>(component);
  component_added_.Invoke(*component);
  return component;
}

void SceneObject::RemoveComponent(ComponentType category) {
  const auto slot = static_cast<std::size_t>(category);
  if (slot >= components_.size() || components_[slot] == nullptr) return;
  Component* component = components_[slot];
  // Slot and cache are cleared before the delete and the notification, so a subscriber reading
  // this category sees null.
  components_[slot] = nullptr;
  ++tree_serial_;
  if (category == ComponentType::Transform) transform_ = nullptr;
  delete component;
  component_removed_.Invoke(category);
}
