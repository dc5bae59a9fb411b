#include "properties/group_property.h"

#include "logger.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <type_traits>

namespace {

// Hands out the layout numbers of every group; 0 is never handed out.
std::atomic<uint64_t> layout_counter{0};

// Groups of at most this many children (vectors, colours, most material inputs) are searched in
// order rather than indexed: a scan of a few names is quicker than the index, and every object's
// transform then costs no index nodes.
constexpr std::size_t kScannedChildren = 8;

}  // namespace

GroupProperty::GroupProperty(const std::string& name, const std::string& label,
                             const std::vector<Property*>& children)
    : Property(name), label_(label) {
  SetProperties(children);
}

GroupProperty::~GroupProperty() {
  for (Property* child : children_) delete child;
}

void GroupProperty::SetProperties(const std::vector<Property*>& children) {
  std::vector<Property*> previous;
  previous.swap(children_);
  by_name_.clear();
  children_.reserve(children.size());
  for (Property* property : children) {
    assert(property);
    if (std::find(children_.begin(), children_.end(), property) != children_.end()) continue;
    children_.push_back(property);
  }
  if (children_.size() > kScannedChildren) {
    // Of two children with the same name the first stays indexed.
    for (Property* property : children_) by_name_.emplace(property->GetName(), property);
  }
  layout_ = ++layout_counter;
  if (IsNotifying()) children_changed_.Invoke(children_);
  for (Property* old : previous) {
    if (std::find(children_.begin(), children_.end(), old) == children_.end()) delete old;
  }
}

Property* GroupProperty::GetProperty(const std::string& name) const {
  if (children_.size() <= kScannedChildren) {
    for (Property* child : children_)
      if (child->GetName() == name) return child;
    return nullptr;
  }
  auto it = by_name_.find(name);
  return it != by_name_.end() ? it->second : nullptr;
}

void GroupProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<GroupProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  label_ = source->label_;
  // Groups of one owner kind have equal sizes, but material input groups follow their shaders
  // and may differ: pair children by position only as far as both lists go.
  const std::size_t count = std::min(children_.size(), source->children_.size());
  for (std::size_t i = 0; i < count; ++i) children_[i]->CopyFrom(source->children_[i]);
  if (IsNotifying()) children_changed_.Invoke(children_);
}

template <typename T>
void SetChildValue(GroupProperty* group, const std::string& name, T value) {
  Property* child = group->GetProperty(name);
  if (child == nullptr) {
    Debug::Log.WriteLine(
        "\"" + name + "\" not found in Group Property \"" + group->GetName() + "\"",
        Priority::Error);
    return;
  }
  if constexpr (std::is_same<T, float>::value) {
    child->Set(static_cast<double>(value));
  } else {
    child->Set(value);
  }
}

template void SetChildValue<bool>(GroupProperty*, const std::string&, bool);
template void SetChildValue<int>(GroupProperty*, const std::string&, int);
template void SetChildValue<float>(GroupProperty*, const std::string&, float);
template void SetChildValue<double>(GroupProperty*, const std::string&, double);
template void SetChildValue<std::string>(GroupProperty*, const std::string&, std::string);
template void SetChildValue<glm::vec3>(GroupProperty*, const std::string&, glm::vec3);
template void SetChildValue<glm::vec4>(GroupProperty*, const std::string&, glm::vec4);
template void SetChildValue<glm::mat4>(GroupProperty*, const std::string&, glm::mat4);
template void SetChildValue<Texture*>(GroupProperty*, const std::string&, Texture*);
template void SetChildValue<Mesh*>(GroupProperty*, const std::string&, Mesh*);
template void SetChildValue<Material*>(GroupProperty*, const std::string&, Material*);
template void SetChildValue<ShaderProgram*>(GroupProperty*, const std::string&, ShaderProgram*);
