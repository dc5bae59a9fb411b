#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "scene/scenemanager/yaml_node.h"

// Entries of the maps of a loaded document, found by one pass over the map. node[key] makes the
// same pass, but for a key that is missing it also builds the key's text through a string stream,
// for the error that a later use of the missing node would throw; a reader that only asks
// whether the entry is there needs none of that.
namespace YamlEntry {

// The value of `key` in `node` when `node` is a map holding it (the first such entry, as node[key]
// finds it); nullopt when it is a map without it. Any other node is indexed by node[key] itself,
// so that it throws, or has no entry, just as it always did.
std::optional<YAML::Node> Find(const YAML::Node& node, std::string_view key);

// The same for the scene loader's own nodes.
std::optional<YamlNode> Find(const YamlNode& node, std::string_view key);

// Find(node, key), and in `others` whether the node may hold anything else: false only for a map
// whose one entry is `key` or which is empty.
std::optional<YAML::Node> FindAlone(const YAML::Node& node, std::string_view key, bool& others);
std::optional<YamlNode> FindAlone(const YamlNode& node, std::string_view key, bool& others);

// The entries of one map, gathered in one pass, for looking up many keys: Find(map, key) for
// each, without a pass per key.
class Index {
 public:
  explicit Index(const YAML::Node& node);

  // Find(node, key).
  std::optional<YAML::Node> Find(std::string_view key) const;

 private:
  // The node, when it is no map (Find then indexes it itself). Kept by copy construction:
  // assigning a YAML::Node would write through to the node it refers to.
  std::optional<YAML::Node> other_;
  // Scalar keys and their values, in the map's order; the keys' text lives in the document,
  // which the values keep alive.
  std::vector<std::pair<std::string_view, YAML::Node>> entries_;
};

}  // namespace YamlEntry
