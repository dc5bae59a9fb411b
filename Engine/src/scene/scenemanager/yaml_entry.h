#pragma once

#include <optional>
#include <string_view>

#include <yaml-cpp/yaml.h>

// Entries of the maps of a loaded document, found by one pass over the map. node[key] makes the
// same pass, but for a key that is missing it also builds the key's text through a string stream,
// for the error that a later use of the missing node would throw; a reader that only asks
// whether the entry is there needs none of that.
namespace YamlEntry {

// The value of `key` in `node` when `node` is a map holding it (the first such entry, as node[key]
// finds it); nullopt when it is a map without it. Any other node is indexed by node[key] itself,
// so that it throws, or has no entry, just as it always did.
std::optional<YAML::Node> Find(const YAML::Node& node, std::string_view key);

}  // namespace YamlEntry
