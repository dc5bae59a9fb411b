/*
 * Looks up keys in YAML maps, for both the library's nodes and the scene loader's YamlNode, by
 * walking a map's entries in order and taking the first whose key is a scalar equal to the asked
 * text. Nodes that are not maps are indexed directly. FindAlone also reports whether anything
 * besides the key is present, and Index gathers a map's scalar keys once so that many lookups
 * share one pass.
 */
#include "scene/scenemanager/yaml_entry.h"

#include <string>

namespace YamlEntry {

std::optional<YAML::Node> Find(const YAML::Node& node, std::string_view key) {
  // IsDefined() first: it is false, without throwing, for a node that is no node at all.
  if (node.IsDefined() && node.IsMap()) {
    for (const auto& entry : node) {
      const YAML::Node& name = entry.first;
      if (name.IsScalar() && name.Scalar() == key) {
        // An entry whose value is undefined counts as absent, so a caller never gets a node that
        // is not there.
        if (!entry.second.IsDefined()) return std::nullopt;
        return YAML::Node(entry.second);
      }
    }
    return std::nullopt;
  }
  // Not a map: node[key] behaves as it always did, throwing or giving an undefined node.
  const YAML::Node value = node[std::string(key)];
  if (!value.IsDefined()) return std::nullopt;
  return value;
}

std::optional<YAML::Node> FindAlone(const YAML::Node& node, std::string_view key, bool& others) {
  // Set before the early return, so that a node that is not a map always reports that it may hold
  // more.
  others = true;
  if (!node.IsDefined() || !node.IsMap()) return Find(node, key);
  std::optional<YAML::Node> found;
  bool other_entry = false;
  for (const auto& entry : node) {
    const YAML::Node& name = entry.first;
    // Only the first match is taken; a repeated key falls into the else branch, so {a: 1, a: 2}
    // asked for "a" gives 1 with others true.
    if (!found && name.IsScalar() && name.Scalar() == key) {
      if (!entry.second.IsDefined()) return std::nullopt;
      found = YAML::Node(entry.second);
    } else {
      other_entry = true;
    }
  }
  others = other_entry;
  return found;
}

std::optional<YamlNode> Find(const YamlNode& node, std::string_view key) {
  // Indexing a map finds its first entry of that key without building anything.
  const YamlNode value = node[key];
  if (!value.IsDefined()) return std::nullopt;
  return value;
}

std::optional<YamlNode> FindAlone(const YamlNode& node, std::string_view key, bool& others) {
  others = true;
  if (!node.IsDefined() || !node.IsMap()) return Find(node, key);
  std::optional<YamlNode> found;
  bool other_entry = false;
  for (const YamlNode::Entry& entry : node) {
    const YamlNode& name = entry.first;
    if (!found && name.IsScalar() && name.Scalar() == key) {
      found = entry.second;
    } else {
      other_entry = true;
    }
  }
  others = other_entry;
  return found;
}

Index::Index(const YAML::Node& node) {
  if (!node.IsDefined() || !node.IsMap()) {
    // Kept whole, so that Find defers to YamlEntry::Find and keeps its behaviour for such nodes.
    other_.emplace(node);
    return;
  }
  entries_.reserve(node.size());
  for (const auto& entry : node) {
    const YAML::Node& name = entry.first;
    // Entries with keys that are not scalars are skipped, as no text key can match them.
    if (name.IsScalar()) entries_.emplace_back(name.Scalar(), YAML::Node(entry.second));
  }
}

std::optional<YAML::Node> Index::Find(std::string_view key) const {
  if (other_) return YamlEntry::Find(*other_, key);
  for (const auto& [name, value] : entries_) {
    if (name == key) {
      if (!value.IsDefined()) return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace YamlEntry
