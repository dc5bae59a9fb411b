/*
 * Writes glm vectors and matrices to a SceneEmitter as flow sequences of floats, each written by
 * YamlNumber::Write.
 */
#include "scene/scenemanager/yaml_glm.h"

#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/yaml_number.h"

SceneEmitter& operator<<(SceneEmitter& emitter, const glm::vec3& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  for (int i = 0; i < 3; ++i) YamlNumber::Write(emitter, value[i]);
  return emitter << YAML::EndSeq;
}

SceneEmitter& operator<<(SceneEmitter& emitter, const glm::vec4& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  for (int i = 0; i < 4; ++i) YamlNumber::Write(emitter, value[i]);
  return emitter << YAML::EndSeq;
}

SceneEmitter& operator<<(SceneEmitter& emitter, const glm::mat4& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  // k / 4 picks the column and k % 4 the row: k = 5 is column 1, row 1.
  for (int k = 0; k < 16; ++k) YamlNumber::Write(emitter, value[k / 4][k % 4]);
  return emitter << YAML::EndSeq;
}
