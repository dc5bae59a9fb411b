#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "callback_set.h"
#include "properties/property.h"

// A property made of named child properties: a material's shader inputs, and the base of vector
// and colour properties.
//
// The group owns its children and deletes them through `Property*` when they are replaced or the
// group dies. `children_` keeps the order given to SetProperties; `by_name_` indexes the same
// children by name when there are more than a few of them (a small group is searched in order).
// A plain group has no value: every Set overload asserts.
class GroupProperty : public Property {
 public:
  // Takes ownership of the children (see SetProperties).
  GroupProperty(const std::string& name, const std::string& label,
                const std::vector<Property*>& children);
  ~GroupProperty() override;

  // Takes ownership of the given properties and makes them the children, then announces the new
  // list (if notify is on), and only then deletes the previous children that are not in the new
  // list, so that listeners can still unsubscribe from them during the announcement. Every
  // property must be non-null. A property listed twice is kept once; of two children with the
  // same name, GetProperty finds the first.
  void SetProperties(const std::vector<Property*>& children);

  // The children in order. The reference changes with the next SetProperties: a walk that may
  // lead to one takes a copy.
  const std::vector<Property*>& GetProperties() const { return children_; }
  // The child of that name, or null.
  Property* GetProperty(const std::string& name) const;
  const std::string& GetLabel() const { return label_; }
  // Names the present list of children: a number no other group and no other list of this group
  // has had during the run, renewed by every SetProperties. A child looked up by name stays valid
  // while the number stays the same.
  uint64_t GetLayout() const { return layout_; }

  // Copies flags and label, then each child from the other group's child at the same position,
  // as far as both groups have children; keeps its own children and announces them (if notify is
  // on after the copy).
  void CopyFrom(Property* other) override;
  GroupProperty* AsGroup() override { return this; }

  // Fired with the new list of children.
  CallbackSet<std::vector<Property*>> children_changed_;

 private:
  std::vector<Property*> children_;
  std::map<std::string, Property*> by_name_;
  std::string label_;
  uint64_t layout_ = 0;
};

// Sets the child called `name` of `group` through the Set overload of the value's type (a float
// goes to Set(double)); logs an error naming the child and the group when there is no such child.
// Instantiated for bool, int, float, double, std::string, glm::vec3, glm::vec4, glm::mat4 and
// pointers to Texture, Mesh, Material and ShaderProgram.
template <typename T>
void SetChildValue(GroupProperty* group, const std::string& name, T value);

template <typename T>
void SetChildValue(GroupProperty& group, const std::string& name, T value) {
  SetChildValue<T>(&group, name, value);
}
