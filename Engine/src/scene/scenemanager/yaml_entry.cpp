#include "scene/scenemanager/yaml_entry.h"

#include <string>

namespace YamlEntry {

std::optional<YAML::Node> Find(const YAML::Node& node, std::string_view key) {
  // IsDefined() first: it is false, without throwing, for a node that is no node at all.
  if (node.IsDefined() && node.IsMap()) {
    for (const auto& entry : node) {
      const YAML::Node& name = entry.first;
      if (name.IsScalar() && name.Scalar() == key) {
        if (!entry.second.IsDefined()) return std::nullopt;
        return YAML::Node(entry.second);
      }
    }
    return std::nullopt;
  }
  const YAML::Node value = node[std::string(key)];
  if (!value.IsDefined()) return std::nullopt;
  return value;
}

}  // namespace YamlEntry
