// The top level of a scene file and its "Assets" section.

#include "scene/scenemanager/scene_manager.h"

#include "properties/boolean_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/property_record.h"
#include "scene/scenemanager/yaml_glm.h"

#include <yaml-cpp/yaml.h>

#include <cassert>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The stage keys of a program record, in the order written and read.
struct StageKey {
  const char* key;
  ShaderType type;
};
const StageKey kStageKeys[] = {
    {"Vertex Shader", ShaderType::Vertex},
    {"Fragment Shader", ShaderType::Fragment},
    {"Geometry Shader", ShaderType::Geometry},
};

// Writes "key: {name: path}" for every saved asset of one kind that has a source file.
template <typename T>
void SerializePaths(YAML::Emitter& emitter, const char* key, const std::vector<T*>& assets) {
  emitter << YAML::Key << key << YAML::Value << YAML::BeginMap;
  for (T* asset : assets) {
    if (asset->IsNotSaved()) continue;
    emitter << YAML::Key << asset->GetName() << YAML::Value << asset->GetPath();
  }
  emitter << YAML::EndMap;
}

// The entries of an asset sub-map, which may be absent or empty; anything but a map is refused.
YAML::Node EntriesOf(const YAML::Node& section, const char* key) {
  const YAML::Node entries = section[key];
  if (entries.IsDefined() && !entries.IsNull() && !entries.IsMap()) {
    throw YAML::BadConversion(entries.Mark());
  }
  return entries;
}

// Writes the record of an input whose property is a P, with P's value.
template <typename P>
void SerializeValueOf(YAML::Emitter& emitter, Property* prop) {
  auto* value = dynamic_cast<P*>(prop);
  assert(value != nullptr);
  SerializeProperty(emitter, prop, value->Get());
}

// Writes the record of one material input, by its type; types without an encoding are left out.
void SerializeInput(YAML::Emitter& emitter, const ShaderInput& input, Property* prop) {
  assert(prop != nullptr);
  switch (input.type) {
    case ShaderInputType::Float:
    case ShaderInputType::Double: SerializeValueOf<DoubleProperty>(emitter, prop); break;
    case ShaderInputType::Vec3:
    case ShaderInputType::DVec3: SerializeValueOf<Vec3Property>(emitter, prop); break;
    case ShaderInputType::Mat4:
    case ShaderInputType::DMat4: SerializeValueOf<Mat4Property>(emitter, prop); break;
    case ShaderInputType::Int: SerializeValueOf<IntProperty>(emitter, prop); break;
    case ShaderInputType::Bool: SerializeValueOf<BooleanProperty>(emitter, prop); break;
    case ShaderInputType::Texture2D: {
      auto* value = dynamic_cast<ResourceProperty<Texture>*>(prop);
      assert(value != nullptr);
      Texture* texture = value->Get();
      // The default texture has no path, so it is never named.
      if (texture == nullptr || texture->GetPath().empty()) break;
      SerializeProperty(emitter, prop, texture->GetName());
      break;
    }
    case ShaderInputType::ColorRGB:
    case ShaderInputType::ColorRGBA: SerializeValueOf<ColorProperty>(emitter, prop); break;
    case ShaderInputType::Vec4:
    case ShaderInputType::DVec4:
    case ShaderInputType::UInt:
    case ShaderInputType::Unsupported:
      break;
  }
}

// Sets the material input `input` from a uniform record's "Value".
void DeserializeInput(AssetManager& assets, GroupProperty& inputs, const ShaderInput& input,
                      const YAML::Node& value) {
  const std::string& name = input.name;
  switch (input.type) {
    case ShaderInputType::Float:
      SetChildValue(inputs, name, value.as<float>());
      break;
    case ShaderInputType::Double:
      SetChildValue(inputs, name, value.as<double>());
      break;
    case ShaderInputType::Vec3:
    case ShaderInputType::DVec3:
      SetChildValue(inputs, name, value.as<glm::vec3>());
      break;
    case ShaderInputType::Mat4:
    case ShaderInputType::DMat4:
      SetChildValue(inputs, name, value.as<glm::mat4>());
      break;
    case ShaderInputType::Int:
      SetChildValue(inputs, name, value.as<int>());
      break;
    case ShaderInputType::Bool:
      SetChildValue(inputs, name, value.as<bool>());
      break;
    case ShaderInputType::Texture2D:
      SetChildValue(inputs, name, assets.GetTexture(value.as<std::string>()));
      break;
    case ShaderInputType::ColorRGB:
    case ShaderInputType::ColorRGBA:
      SetChildValue(inputs, name, value.as<glm::vec4>());
      break;
    case ShaderInputType::Vec4:
    case ShaderInputType::DVec4:
    case ShaderInputType::UInt:
    case ShaderInputType::Unsupported:
      break;
  }
}

}  // namespace

void SceneManager::SerializeDocument(YAML::Emitter& emitter, const std::string& name,
                                     Scene& scene) {
  emitter << YAML::BeginMap;
  emitter << YAML::Key << "Name" << YAML::Value << name;
  emitter << YAML::Key << "Animation Length" << YAML::Value << scene.GetAnimationLength();
  emitter << YAML::Key << "Animation FPS" << YAML::Value << scene.GetFPS();
  emitter << YAML::Key << "Assets" << YAML::Value << YAML::BeginMap;
  AssetManager& assets = scene.GetAssetManager();
  SerializeTextures(emitter, assets);
  SerializeMeshes(emitter, assets);
  SerializeMaterials(emitter, assets);
  SerializeShaderPrograms(emitter, assets);
  emitter << YAML::EndMap;
  emitter << YAML::Key << "Hierarchy" << YAML::Value << YAML::BeginMap;
  for (SceneObject* child : scene.GetSceneRoot()->GetChildren()) {
    SerializeSceneObject(emitter, *child);
  }
  emitter << YAML::EndMap;
  emitter << YAML::EndMap;
}

void SceneManager::DeserializeDocument(const YAML::Node& document, Scene& scene) {
  scene.SetName(document["Name"].as<std::string>());
  scene.SetAnimationLength(document["Animation Length"].as<int32_t>());
  scene.SetFPS(document["Animation FPS"].as<int32_t>());

  const YAML::Node assets = document["Assets"];
  if (assets.IsDefined()) DeserializeAssets(scene.GetAssetManager(), assets);

  const YAML::Node hierarchy = document["Hierarchy"];
  if (!hierarchy.IsDefined() || hierarchy.IsNull()) return;
  // Every object record is checked before the first object is made.
  CheckHierarchy(hierarchy);
  for (const auto& entry : hierarchy) {
    ReadObject(entry.first.as<std::string>(), entry.second, scene, *scene.GetSceneRoot());
  }
}

void SceneManager::SerializeAssets(YAML::Emitter& emitter, AssetManager& assets) {
  SerializeTextures(emitter, assets);
  SerializeMeshes(emitter, assets);
  SerializeMaterials(emitter, assets);
  SerializeShaderPrograms(emitter, assets);
}

void SceneManager::SerializeTextures(YAML::Emitter& emitter, AssetManager& assets) {
  SerializePaths(emitter, "Textures", assets.GetTextures());
}

void SceneManager::SerializeMeshes(YAML::Emitter& emitter, AssetManager& assets) {
  SerializePaths(emitter, "Meshes", assets.GetMeshes());
}

void SceneManager::SerializeMaterials(YAML::Emitter& emitter, AssetManager& assets) {
  emitter << YAML::Key << "Materials" << YAML::Value << YAML::BeginMap;
  const std::set<std::string> builtins = ShaderProgram::BuiltinUniforms();
  for (Material* material : assets.GetMaterials()) {
    if (material->IsNotSaved()) continue;
    // A material whose program was unloaded is written with the default program, which has no
    // inputs, so that the record still names a program.
    ShaderProgram* program = material->GetShaderProgram();
    if (program == nullptr) program = assets.GetDefaultShaderProgram();
    emitter << YAML::Key << material->GetName() << YAML::Value << YAML::BeginMap;
    emitter << YAML::Key << "Shader" << YAML::Value << program->GetName();
    emitter << YAML::Key << "Uniforms" << YAML::Value << YAML::BeginMap;
    if (material->GetShaderProgram() != nullptr) {
      for (const ShaderInput& input : program->GetShaderInputs()) {
        if (builtins.count(input.name) > 0) continue;
        SerializeInput(emitter, input, material->GetInputs()->GetProperty(input.name));
      }
    }
    emitter << YAML::EndMap << YAML::EndMap;
  }
  emitter << YAML::EndMap;
}

void SceneManager::SerializeShaderPrograms(YAML::Emitter& emitter, AssetManager& assets) {
  emitter << YAML::Key << "ShaderPrograms" << YAML::Value << YAML::BeginMap;
  for (ShaderProgram* program : assets.GetShaderPrograms()) {
    if (program->IsNotSaved()) continue;
    emitter << YAML::Key << program->GetName() << YAML::Value << YAML::BeginMap;
    for (const StageKey& stage : kStageKeys) {
      const std::string stage_path = program->GetShaderPath(stage.type);
      if (!stage_path.empty()) emitter << YAML::Key << stage.key << YAML::Value << stage_path;
    }
    emitter << YAML::EndMap;
  }
  emitter << YAML::EndMap;
}

void SceneManager::DeserializeAssets(AssetManager& assets, const YAML::Node& node) {
  if (node.IsNull()) return;
  DeserializeTextures(assets, EntriesOf(node, "Textures"));
  DeserializeMeshes(assets, EntriesOf(node, "Meshes"));
  DeserializeShaderPrograms(assets, EntriesOf(node, "ShaderPrograms"));
  DeserializeMaterials(assets, EntriesOf(node, "Materials"));
}

void SceneManager::DeserializeTextures(AssetManager& assets, const YAML::Node& textures) {
  if (!textures.IsDefined()) return;
  for (const auto& entry : textures) {
    assets.LoadTexture(entry.first.as<std::string>(), entry.second.as<std::string>());
  }
}

void SceneManager::DeserializeMeshes(AssetManager& assets, const YAML::Node& meshes) {
  if (!meshes.IsDefined()) return;
  // A scene being read is new, so a mesh of that name and file is one its library imported a
  // moment ago: it is kept rather than imported a second time.
  std::map<std::string, std::string> imported;
  for (const Mesh* mesh : assets.GetMeshes()) imported[mesh->GetName()] = mesh->GetPath();
  for (const auto& entry : meshes) {
    const std::string name = entry.first.as<std::string>();
    const std::string path = entry.second.as<std::string>();
    const auto held = imported.find(name);
    if (held != imported.end() && !path.empty() && held->second == path) continue;
    assets.LoadMesh(name, path);
  }
}

void SceneManager::DeserializeShaderPrograms(AssetManager& assets, const YAML::Node& programs) {
  if (!programs.IsDefined()) return;
  for (const auto& entry : programs) {
    const std::string name = entry.first.as<std::string>();
    const YAML::Node& record = entry.second;
    ShaderProgram* program = assets.CreateShaderProgram(name, false);
    if (program == nullptr) program = assets.GetShaderProgram(name);
    for (const StageKey& stage : kStageKeys) {
      const YAML::Node stage_path = record[stage.key];
      if (stage_path.IsDefined()) program->SetShader(stage_path.as<std::string>(), stage.type);
    }
  }
}

void SceneManager::DeserializeMaterials(AssetManager& assets, const YAML::Node& materials) {
  if (!materials.IsDefined()) return;
  const std::set<std::string> builtins = ShaderProgram::BuiltinUniforms();
  for (const auto& entry : materials) {
    const std::string name = entry.first.as<std::string>();
    const YAML::Node& record = entry.second;
    Material* material = assets.CreateMaterial(name, false);
    if (material == nullptr) material = assets.GetMaterial(name);
    ShaderProgram* program = assets.GetShaderProgram(record["Shader"].as<std::string>());
    // Rebuilds the inputs with their initial values.
    material->GetShaderProperty()->Set(program);

    const YAML::Node uniforms = record["Uniforms"];
    for (const ShaderInput& input : program->GetShaderInputs()) {
      if (builtins.count(input.name) > 0) continue;
      // Without "Uniforms" this look-up raises the library's invalid-node error.
      const YAML::Node uniform = uniforms[input.name];
      if (!uniform.IsDefined()) continue;
      const YAML::Node value = uniform["Value"];
      if (!value.IsDefined()) continue;
      DeserializeInput(assets, *material->GetInputs(), input, value);
    }
  }
}
