/*
 * Keeps a material's "Shader" property and its "Shader Inputs" group in step with the shader
 * program it holds. Setting the shader, or the program reporting a change, rebuilds one property
 * per supported input. A material listens to the changed and deleted events of at most one program
 * at a time, tracked in program_; ListenTo moves those subscriptions.
 */
#include "resource/material.h"

#include "logger.h"
#include "properties/boolean_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/vec3_property.h"
#include "resource/shader_program.h"
#include "resource/texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cassert>
#include <set>
#include <vector>

namespace {

// The property an input of this type becomes, at its initial value; null for the types that
// have no property kind (vec4 not named as a colour, dvec4, uint and anything else).
Property* CreateInputProperty(const ShaderInput& input) {
  const std::string& name = input.name;
  switch (input.type) {
    case ShaderInputType::Float:
    case ShaderInputType::Double:
      return new DoubleProperty(name, 0.0);
    case ShaderInputType::Vec3:
    case ShaderInputType::DVec3:
      return new Vec3Property(name, glm::vec3(0.0f));
    case ShaderInputType::Mat4:
    case ShaderInputType::DMat4:
      // Matrices start as the identity, colours as opaque white, and the other kinds at zero or
      // false.
      return new Mat4Property(name, glm::mat4(1.0f));
    case ShaderInputType::Int:
      return new IntProperty(name, false, 0);
    case ShaderInputType::Bool:
      return new BooleanProperty(name, false);
    case ShaderInputType::Texture2D:
      return new ResourceProperty<Texture>(name);
    case ShaderInputType::ColorRGB:
      return new ColorProperty(name, false, glm::vec4(1.0f));
    case ShaderInputType::ColorRGBA:
      return new ColorProperty(name, true, glm::vec4(1.0f));
    case ShaderInputType::Vec4:
    case ShaderInputType::DVec4:
    case ShaderInputType::UInt:
    case ShaderInputType::Unsupported:
      break;
  }
  return nullptr;
}

}  // namespace

Material::Material(const std::string& name, ShaderProgram* program)
    : Asset(name),
      shader_("Shader"),
      inputs_(program != nullptr ? program->GetName() : std::string(), "Shader Inputs", {}) {
  shader_.Set(program);
  ListenTo(program);
  // Added after Set, so that first Set cannot reach OnShaderSet; the inputs stay empty until the
  // shader is set again or the program reports a change.
  shader_.value_changed_.Add(this, &Material::OnShaderSet);
  properties_.push_back(&shader_);
  properties_.push_back(&inputs_);
}

Material::~Material() {
  // Drops the subscriptions, so a program that outlives this material no longer calls back into
  // it.
  ListenTo(nullptr);
}

void Material::OnShaderSet(ShaderProgram* program) {
  if (program == nullptr) {
    ListenTo(nullptr);
    inputs_.SetProperties({});
    return;
  }
  assert(program->GetType() == AssetType::ShaderProgram);
  ListenTo(program);
  RebuildInputs(*program);
}

void Material::OnShaderProgramChanged() {
  // A change in the program takes the same path as setting it, so the inputs are rebuilt from its
  // current list.
  OnShaderSet(shader_.Get());
}

void Material::OnShaderProgramDeleted() {
  // "Shader" may already have moved on silently; listen to what it holds now, if that lives on.
  ShaderProgram* held = shader_.Get();
  // If the property still holds the deleted program, listening stops; if it already holds another
  // one, the material moves its subscriptions to that one.
  ListenTo(held != program_ ? held : nullptr);
}

void Material::ListenTo(ShaderProgram* program) {
  if (program == program_) return;
  if (program_ != nullptr) {
    program_->changed_.Remove(this, &Material::OnShaderProgramChanged);
    program_->deleted_.Remove(this, &Material::OnShaderProgramDeleted);
  }
  program_ = program;
  if (program_ != nullptr) {
    program_->changed_.Add(this, &Material::OnShaderProgramChanged);
    program_->deleted_.Add(this, &Material::OnShaderProgramDeleted);
  }
}

void Material::RebuildInputs(const ShaderProgram& program) {
  const std::vector<ShaderInput> inputs = program.GetShaderInputs();
  const std::set<std::string> builtins = ShaderProgram::BuiltinUniforms();
  std::vector<Property*> children;
  children.reserve(inputs.size());
  for (const ShaderInput& input : inputs) {
    Property* property = CreateInputProperty(input);
    // Types with no property kind are logged at Info level and left out, so the group can have
    // fewer children than the program has inputs.
    if (property == nullptr) {
      Debug::Log.WriteLine("Shader input \"" + input.name + "\" of \"" + program.GetName() +
                               "\" has no property kind; material \"" + GetName() +
                               "\" leaves it unset",
                           Priority::Info);
      continue;
    }
    // Inputs named like a built-in uniform stay in the group but are hidden.
    if (builtins.count(input.name) > 0) property->SetHidden(true);
    children.push_back(property);
  }
  inputs_.SetProperties(children);
}
