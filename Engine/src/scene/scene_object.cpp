#include "scene/scene_object.h"

#include "scene/components/transform.h"

#include <glm/mat4x4.hpp>

#include <cassert>
#include <utility>

uint64_t SceneObject::uid_counter_ = 0;

SceneObject::SceneObject(const std::string& name) : uid_(uid_counter_++), name_(name) {
  AddComponent<Transform>();
}

SceneObject::~SceneObject() {
  for (auto& kv : components_) delete kv.second;
}

Transform* SceneObject::GetTransform() const {
  Transform* xform = GetComponent<Transform>(ComponentType::Transform);
  assert(xform != nullptr);
  return xform;
}

glm::mat4 SceneObject::GetParentWorldMatrix() const {
  // Walk up collecting the ancestors, then multiply root first.
  std::vector<const SceneObject*> ancestors;
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) ancestors.push_back(p);
  glm::mat4 world(1.0f);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    world = world * (*it)->GetTransform()->GetMatrix();
  return world;
}

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  name_changed_.Invoke(name_);
}

void SceneObject::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  enabled_changed_.Invoke(enabled_);
}

void SceneObject::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  hidden_changed_.Invoke(hidden_);
}

void SceneObject::SetInternal(bool internal) {
  internal_ = internal;
  if (!internal) return;
  for (const auto& kv : children_) kv.second->SetInternal(true);
}

void SceneObject::SetParent(SceneObject& parent) {
  if (parent_ != nullptr && parent_->uid_ == parent.uid_) return;
  if (parent_ != nullptr) parent_->children_.erase(uid_);
  parent_ = &parent;
  parent.children_[uid_] = this;
  parent_changed_.Invoke(parent);
}

Component* SceneObject::AddComponent(Component* component) {
  assert(component != nullptr);
  const ComponentType category = component->GetCategory();
  RemoveComponent(category);

  const ComponentType type = component->GetType();
  if (type == ComponentType::PointLight || type == ComponentType::DirectionalLight)
    light_added_.Invoke(*this);
  else if (type == ComponentType::ParticleSystem)
    particle_system_added_.Invoke(*this);

  // A subscriber above may have filed a component under this category meanwhile; the new one
  // still wins, and the other is removed the same way.
  RemoveComponent(category);
  components_[category] = component;
  component_added_.Invoke(*component);
  return component;
}

void SceneObject::RemoveComponent(ComponentType category) {
  auto it = components_.find(category);
  if (it == components_.end()) return;
  Component* component = it->second;
  components_.erase(it);
  delete component;
  component_removed_.Invoke(category);
}
