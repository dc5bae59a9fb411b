#pragma once

#include <string>

#include "properties/group_property.h"
#include "properties/resource_property.h"
#include "resource/asset.h"

class ShaderProgram;

// A material: a shader program and one typed property per input of that program.
//
// The inputs group follows the program: it is rebuilt, with every input back at its initial
// value, whenever the "Shader" property is set and whenever the program reports that it was
// rebuilt. Inputs named after the renderer's built-in uniforms exist but are hidden. The material
// listens to at most one program, `program_`, and only while that program is alive: it is in
// that program's changed_ and deleted_ sets, and in no other program's.
class Material : public Asset {
 public:
  // Holds program in "Shader" and listens to it, without building inputs: a new material has
  // none until its "Shader" property is set or the program is rebuilt.
  Material(const std::string& name, ShaderProgram* program);
  ~Material() override;

  AssetType GetType() const override { return AssetType::Material; }

  ResourceProperty<ShaderProgram>* GetShaderProperty() { return &shader_; }
  const ResourceProperty<ShaderProgram>* GetShaderProperty() const { return &shader_; }
  ShaderProgram* GetShaderProgram() const { return shader_.Get(); }
  // The "Shader Inputs" group: one child per input of the current program, in its order.
  GroupProperty* GetInputs() { return &inputs_; }
  const GroupProperty* GetInputs() const { return &inputs_; }

  // Value listener of "Shader": listens to the new program and rebuilds the inputs from it;
  // null (the program was unloaded or cleared) empties them and stops listening.
  void OnShaderSet(ShaderProgram* program);
  // Listener of the current program's changed_ set: rebuilds from what "Shader" holds now.
  void OnShaderProgramChanged();

 private:
  // Listener of program_'s deleted_ set: stops listening to it while it is still alive, even if
  // "Shader" no longer refers to it (after a silent CopyFrom or a Set with notices off), and
  // listens to the program "Shader" holds instead.
  void OnShaderProgramDeleted();
  void ListenTo(ShaderProgram* program);
  void RebuildInputs(const ShaderProgram& program);

  ResourceProperty<ShaderProgram> shader_;
  GroupProperty inputs_;
  // The program whose notices this material receives; not owned.
  ShaderProgram* program_ = nullptr;
};
