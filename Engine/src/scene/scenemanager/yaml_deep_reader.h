#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "scene/scenemanager/yaml_tree.h"

// Builds the node tree of the first YAML document in `text` without recursing once per nesting
// level, for documents nested deeper than the YAML library's own loader accepts. The tree is
// made of ordinary YAML::Node values: maps keep duplicate keys and their order, an alias is the
// node of its anchor (the same node, as the library's loader gives), and a plain "~", "null",
// "Null", "NULL" or empty scalar is a null node. Nodes carry no marks.
//
// Throws std::runtime_error for a syntax error (with its line and column), for an alias to an
// anchor that is unknown or not yet complete (a node that would contain itself), and for text
// that nests more than `max_depth` collections deep.
YAML::Node LoadDeepYaml(const std::string& text, std::size_t max_depth);

// The same document, and the same refusals, as a YamlTree, built as YamlTreeBuilder builds one
// from `max_nodes` and `root_keys`. Its nodes carry no marks either. When `whole` is set, it also
// refuses a key that the document's map holds twice and a text of more than one document, as
// LoadYamlTree does, and every node carries its line and column (counted in characters), so
// that the reader's refusals can name them.
YamlTree LoadDeepYamlTree(const std::string& text, std::size_t max_depth, std::size_t max_nodes,
                          std::vector<std::string_view> root_keys, bool whole = false);

// `text` without the flow collections that are the values of keys of the document's map other
// than `root_keys`, where such a value is at least `least` bytes long and holds no anchor: each
// is cut out but for its line breaks, so that the key reads as null and every later node keeps
// its line (and, past the value's own lines, its column). Text the reader here finds no valid
// YAML, or that has no such value, is returned as it is. Lets a parser that is slow on long
// lists skip what nobody reads.
std::string WithoutIgnoredValues(std::string text, const std::vector<std::string_view>& root_keys,
                                 std::size_t least);
