#include "properties/property.h"

#include <cassert>

// Each wrong-type setter asserts on a line of its own, so a failure names the overload.

Property::Property(const std::string& name) : name_(name) {}

void Property::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (notify_) hidden_changed_.Invoke(hidden_);
}

void Property::CopyFlagsFrom(const Property& other) {
  locked_ = other.locked_;
  hidden_ = other.hidden_;
  notify_ = other.notify_;
}

// The setters of the base. A property kind overrides only the overload of its own type, so
// reaching one of these means a caller handed a value of the wrong type to a property it reached
// through `Property*`:
// - a plain group has no value of its own and takes none of them;
// - vectors take glm::vec3, colours glm::vec3 and glm::vec4;
// - resource properties take the pointer of their own asset kind only.
// With assertions compiled out the call is ignored and the property keeps its value, and no
// listener hears of it.


void Property::Set(bool) { assert(false); }
void Property::Set(int) { assert(false); }
void Property::Set(double) { assert(false); }
void Property::Set(std::string) { assert(false); }
void Property::Set(glm::mat4) { assert(false); }
void Property::Set(glm::vec3) { assert(false); }
void Property::Set(glm::vec4) { assert(false); }
void Property::Set(ShaderProgram*) { assert(false); }
void Property::Set(Mesh*) { assert(false); }
void Property::Set(Texture*) { assert(false); }
void Property::Set(Material*) { assert(false); }
