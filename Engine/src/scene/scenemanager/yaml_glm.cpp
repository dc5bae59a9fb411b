#include "scene/scenemanager/yaml_glm.h"

#include "scene/scenemanager/yaml_number.h"

YAML::Emitter& operator<<(YAML::Emitter& emitter, const glm::vec3& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  for (int i = 0; i < 3; ++i) YamlNumber::Write(emitter, value[i]);
  return emitter << YAML::EndSeq;
}

YAML::Emitter& operator<<(YAML::Emitter& emitter, const glm::vec4& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  for (int i = 0; i < 4; ++i) YamlNumber::Write(emitter, value[i]);
  return emitter << YAML::EndSeq;
}

YAML::Emitter& operator<<(YAML::Emitter& emitter, const glm::mat4& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  for (int k = 0; k < 16; ++k) YamlNumber::Write(emitter, value[k / 4][k % 4]);
  return emitter << YAML::EndSeq;
}
