// The top level of a scene file and its "Assets" section.

#include "scene/scenemanager/scene_manager.h"

#include "logger.h"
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
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"
#include "scene/scenemanager/yaml_number.h"
#include "scene/scenemanager/user_asset_prefetch.h"

#include <yaml-cpp/yaml.h>

#include <cassert>
#include <map>
#include <set>
#include <stdexcept>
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

// A stage compiled from a source that the library holds in memory has no path; the record names
// that source under this key instead. The built-in program under its own name needs no such
// entry, because every scene has it.
const char* BuiltinStageKey(ShaderType type) {
  switch (type) {
    case ShaderType::Vertex: return "Built-in Vertex Shader";
    case ShaderType::Fragment: return "Built-in Fragment Shader";
    case ShaderType::Geometry: return "Built-in Geometry Shader";
  }
  return "";
}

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
YamlNode EntriesOf(const YamlNode& section, const char* key) {
  const YamlNode entries = section[key];
  if (entries.IsDefined() && !entries.IsNull() && !entries.IsMap()) {
    throw YAML::BadConversion(entries.Mark());
  }
  return entries;
}

// Writes the record of an input whose property is a P, with P's value; a property of another
// class is left out.
template <typename P>
void SerializeValueOf(YAML::Emitter& emitter, Property* prop) {
  auto* value = dynamic_cast<P*>(prop);
  if (value == nullptr) return;
  SerializeProperty(emitter, prop, value->Get());
}

// Writes the record of one material input, by its type; types without an encoding are left out.
void SerializeInput(YAML::Emitter& emitter, const ShaderInput& input, Property* prop) {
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
      if (value == nullptr) break;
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
                      const YamlNode& value) {
  const std::string& name = input.name;
  switch (input.type) {
    case ShaderInputType::Float:
      SetChildValue(inputs, name,
                    static_cast<float>(RequireFinite(
                        name, static_cast<double>(YamlNumber::Read<float>(value)))));
      break;
    case ShaderInputType::Double:
      SetChildValue(inputs, name, RequireFinite(name, YamlNumber::Read<double>(value)));
      break;
    case ShaderInputType::Vec3:
    case ShaderInputType::DVec3:
      SetChildValue(inputs, name, RequireFinite(name, value.as<glm::vec3>()));
      break;
    case ShaderInputType::Mat4:
    case ShaderInputType::DMat4:
      SetChildValue(inputs, name, RequireFinite(name, value.as<glm::mat4>()));
      break;
    case ShaderInputType::Int:
      SetChildValue(inputs, name, YamlNumber::Read<int>(value));
      break;
    case ShaderInputType::Bool:
      SetChildValue(inputs, name, value.as<bool>());
      break;
    case ShaderInputType::Texture2D:
      SetChildValue(inputs, name, assets.GetTexture(value.as<std::string>()));
      break;
    case ShaderInputType::ColorRGB:
    case ShaderInputType::ColorRGBA:
      SetChildValue(inputs, name, RequireFinite(name, value.as<glm::vec4>()));
      break;
    case ShaderInputType::Vec4:
    case ShaderInputType::DVec4:
    case ShaderInputType::UInt:
    case ShaderInputType::Unsupported:
      break;
  }
}

// An animation setting: a whole number from 0 to `most`. 0, which scenes saved without the editor
// carry, reads as it always did (the animation panel shows it as 1).
int32_t ReadSetting(const YamlNode& document, const char* key, int32_t most) {
  const YamlNode node = document[key];
  // Missing, or not a number at all: the library's own conversion error.
  if (!node.IsScalar()) return YamlNumber::Read<int32_t>(node);
  long long value = 0;
  bool whole = true;
  try {
    value = YamlNumber::Read<long long>(node);
  } catch (const YAML::BadConversion&) {
    // A number that is not a whole one, or too large for any count, is named below; text that
    // is no number keeps the library's error.
    static_cast<void>(YamlNumber::Read<double>(node));
    whole = false;
  }
  if (!whole || value < 0 || value > most) {
    throw std::runtime_error("\"" + std::string(key) + "\" must be a whole number from 0 to " +
                             std::to_string(most) + ", not " + std::string(node.Scalar()));
  }
  return static_cast<int32_t>(value);
}

// True, after a Warning, when a file's entry names an asset that the library builds for the
// program's own use (generated or internal, never written to a file), or one of the defaults:
// such an asset stays as built.
template <typename T>
bool IsInternal(const std::vector<T*>& filed, const std::string& name, const char* kind,
                const char* default_name) {
  bool internal = default_name != nullptr && name == default_name;
  for (T* asset : filed) {
    if (asset->GetName() == name && asset->IsNotSaved()) internal = true;
  }
  if (internal) {
    Debug::Log.WriteLine("The scene file redefines the internal " + std::string(kind) + " \"" +
                             name + "\"; the entry is ignored",
                         Priority::Warning);
  }
  return internal;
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

void SceneManager::DeserializeDocument(const YamlNode& document, Scene& scene) {
  scene.SetName(document["Name"].as<std::string>());
  scene.SetAnimationLength(ReadSetting(document, "Animation Length", kMaxAnimationLength));
  scene.SetFPS(ReadSetting(document, "Animation FPS", kMaxAnimationFPS));

  const YamlNode assets = document["Assets"];
  if (assets.IsDefined()) DeserializeAssets(scene.GetAssetManager(), assets);

  const YamlNode hierarchy = document["Hierarchy"];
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
        Property* prop = material->GetInputs()->GetProperty(input.name);
        if (prop == nullptr) {
          // The material made no property for it (a type without a property kind).
          Debug::Log.WriteLine("Shader input \"" + input.name + "\" of \"" + program->GetName() +
                                   "\" has no property kind; material \"" +
                                   material->GetName() + "\" saves without it",
                               Priority::Info);
          continue;
        }
        SerializeInput(emitter, input, prop);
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
    for (const StageKey& stage : kStageKeys) {
      if (!program->GetShaderPath(stage.type).empty()) continue;
      const std::string source = program->GetShaderSource(stage.type);
      if (source.empty()) continue;
      for (const AssetManager::BuiltinStage& builtin : AssetManager::BuiltinStages()) {
        if (builtin.type != stage.type || program->GetName() == builtin.program) continue;
        const std::string* held = assets.GetBuiltinStageSource(builtin.label);
        if (held == nullptr || *held != source) continue;
        emitter << YAML::Key << BuiltinStageKey(stage.type) << YAML::Value << builtin.label;
        break;
      }
    }
    emitter << YAML::EndMap;
  }
  emitter << YAML::EndMap;
}

void SceneManager::DeserializeAssets(AssetManager& assets, const YAML::Node& node) {
  const YamlTree tree = ToYamlTree(node);
  DeserializeAssets(assets, tree.Root());
}

void SceneManager::DeserializeAssets(AssetManager& assets, const YamlNode& node) {
  if (node.IsNull()) return;
  // The user files named below are imported side by side first; each entry takes its result.
  const std::unique_ptr<ImportPrefetch> prefetched = PrefetchUserAssets(node, assets);
  DeserializeTextures(assets, EntriesOf(node, "Textures"));
  DeserializeMeshes(assets, EntriesOf(node, "Meshes"));
  DeserializeShaderPrograms(assets, EntriesOf(node, "ShaderPrograms"));
  DeserializeMaterials(assets, EntriesOf(node, "Materials"));
}

void SceneManager::DeserializeTextures(AssetManager& assets, const YamlNode& textures) {
  if (!textures.IsDefined()) return;
  for (const auto& entry : textures) {
    const std::string name = entry.first.as<std::string>();
    const std::string path = entry.second.as<std::string>();
    if (IsInternal(assets.GetTextures(), name, "texture", "Default Texture")) continue;
    assets.LoadTexture(name, path);
  }
}

void SceneManager::DeserializeMeshes(AssetManager& assets, const YamlNode& meshes) {
  if (!meshes.IsDefined()) return;
  // A scene being read is new, so a mesh of that name and file is one its library imported a
  // moment ago: it is kept rather than imported a second time.
  std::map<std::string, std::string> imported;
  for (const Mesh* mesh : assets.GetMeshes()) imported[mesh->GetName()] = mesh->GetPath();
  for (const auto& entry : meshes) {
    const std::string name = entry.first.as<std::string>();
    const std::string path = entry.second.as<std::string>();
    if (IsInternal(assets.GetMeshes(), name, "mesh", nullptr)) continue;
    const auto held = imported.find(name);
    if (held != imported.end() && !path.empty() && held->second == path) continue;
    assets.LoadMesh(name, path);
  }
}

void SceneManager::DeserializeShaderPrograms(AssetManager& assets, const YamlNode& programs) {
  if (!programs.IsDefined()) return;
  for (const auto& entry : programs) {
    const std::string name = entry.first.as<std::string>();
    const YamlNode& record = entry.second;
    if (IsInternal(assets.GetShaderPrograms(), name, "shader program", "Default Shader")) continue;
    ShaderProgram* program = assets.CreateShaderProgram(name, false);
    if (program == nullptr) program = assets.GetShaderProgram(name);
    for (const StageKey& stage : kStageKeys) {
      const YamlNode stage_path = record[stage.key];
      if (stage_path.IsDefined()) {
        program->SetShader(stage_path.as<std::string>(), stage.type);
        continue;
      }
      const YamlNode builtin = record[BuiltinStageKey(stage.type)];
      if (!builtin.IsDefined()) continue;
      const std::string label = builtin.as<std::string>();
      const std::string* source = assets.GetBuiltinStageSource(label);
      if (source == nullptr) {
        Debug::Log.WriteLine("Shader program \"" + name + "\" names an unknown built-in stage \"" +
                                 label + "\"",
                             Priority::Warning);
        continue;
      }
      // A program that holds the source already is not rebuilt.
      if (program->GetShaderSource(stage.type) != *source) {
        program->SetShader(label, *source, stage.type);
      }
    }
  }
}

void SceneManager::DeserializeMaterials(AssetManager& assets, const YamlNode& materials) {
  if (!materials.IsDefined()) return;
  const std::set<std::string> builtins = ShaderProgram::BuiltinUniforms();
  for (const auto& entry : materials) {
    const std::string name = entry.first.as<std::string>();
    const YamlNode& record = entry.second;
    if (IsInternal(assets.GetMaterials(), name, "material", "Default Material")) continue;
    Material* material = assets.CreateMaterial(name, false);
    if (material == nullptr) material = assets.GetMaterial(name);
    ShaderProgram* program = assets.GetShaderProgram(record["Shader"].as<std::string>());
    // Rebuilds the inputs with their initial values.
    material->GetShaderProperty()->Set(program);

    const YamlNode uniforms = record["Uniforms"];
    for (const ShaderInput& input : program->GetShaderInputs()) {
      if (builtins.count(input.name) > 0) continue;
      // Without "Uniforms" this look-up raises the library's invalid-node error.
      const YamlNode uniform = uniforms[input.name];
      if (!uniform.IsDefined()) continue;
      const YamlNode value = uniform["Value"];
      if (!value.IsDefined()) continue;
      DeserializeInput(assets, *material->GetInputs(), input, value);
    }
  }
}
