#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <yaml-cpp/yaml.h>

class SceneEmitter;

#include "scene/scenemanager/yaml_number.h"

// Scene-file encodings of the glm types: a vec3, a vec4 (a colour) and a mat4 are flow sequences
// of exactly 3, 4 and 16 reals, the matrix column by column (glm's column-major order). Decoding
// reads every element in single precision; a node that is not a sequence of exactly that length
// does not convert, and an element that is not a number raises the library's conversion error.

// Each writes one flow sequence, its elements as YamlNumber::Write writes a float.
SceneEmitter& operator<<(SceneEmitter& emitter, const glm::vec3& value);
SceneEmitter& operator<<(SceneEmitter& emitter, const glm::vec4& value);
SceneEmitter& operator<<(SceneEmitter& emitter, const glm::mat4& value);

namespace YAML {

template <>
struct convert<glm::vec3> {
  static Node encode(const glm::vec3& value) {
    Node node(NodeType::Sequence);
    for (int i = 0; i < 3; ++i) node.push_back(value[i]);
    node.SetStyle(EmitterStyle::Flow);
    return node;
  }
  static bool decode(const Node& node, glm::vec3& value) {
    if (!node.IsSequence() || node.size() != 3) return false;
    for (int i = 0; i < 3; ++i) value[i] = YamlNumber::Read<float>(node[i]);
    return true;
  }
};

template <>
struct convert<glm::vec4> {
  static Node encode(const glm::vec4& value) {
    Node node(NodeType::Sequence);
    for (int i = 0; i < 4; ++i) node.push_back(value[i]);
    node.SetStyle(EmitterStyle::Flow);
    return node;
  }
  static bool decode(const Node& node, glm::vec4& value) {
    if (!node.IsSequence() || node.size() != 4) return false;
    for (int i = 0; i < 4; ++i) value[i] = YamlNumber::Read<float>(node[i]);
    return true;
  }
};

template <>
struct convert<glm::mat4> {
  static Node encode(const glm::mat4& value) {
    Node node(NodeType::Sequence);
    for (int k = 0; k < 16; ++k) node.push_back(value[k / 4][k % 4]);
    node.SetStyle(EmitterStyle::Flow);
    return node;
  }
  static bool decode(const Node& node, glm::mat4& value) {
    if (!node.IsSequence() || node.size() != 16) return false;
    for (int k = 0; k < 16; ++k) {
      value[k / 4][k % 4] = YamlNumber::Read<float>(node[static_cast<std::size_t>(k)]);
    }
    return true;
  }
};

}  // namespace YAML
