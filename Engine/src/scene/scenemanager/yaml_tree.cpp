/*
 * Gives readers handles on the document's root and on the dropped root keys, and finds which map
 * entry holds the node that starts at a given place. PlaceOf scans every map in item order twice:
 * first for an entry whose value starts there, then for one whose value is a sequence with an
 * element starting there. The first match wins, so a direct value beats a sequence element.
 */
#include "scene/scenemanager/yaml_tree.h"

#include "scene/scenemanager/yaml_node.h"

#include <cstdint>

YamlTree::YamlTree() = default;

YamlNode YamlTree::Root() const { return YamlNode(*this, root_); }

std::vector<YamlNode> YamlTree::FirstIgnoredRootKeys() const {
  std::vector<YamlNode> keys;
  for (const std::uint32_t key : ignored_root_keys_) keys.emplace_back(*this, key);
  return keys;
}

YamlTree::Place YamlTree::PlaceOf(int line, int column) const {
  constexpr std::uint32_t kNone = UINT32_MAX;
  const auto at = [&](std::uint32_t node) {
    // The kNone guard lets callers pass an absent node without reading items_.
    return node != kNone && items_[node].line == line && items_[node].column == column;
  };
  // The map entry whose value is `value` (or satisfies `is_value`).
  const auto key_of = [&](const auto& is_value) {
    for (const Item& item : items_) {
      if (item.kind != Kind::Map) continue;
      for (std::uint32_t entry = 0; entry < item.count; ++entry) {
        if (is_value(children_[item.first + 2 * entry + 1])) {
          return children_[item.first + 2 * entry];
        }
      }
    }
    return kNone;
  };
  const auto place = [&](std::uint32_t key, bool element) {
    Place found;
    found.found = true;
    // A key that is not a scalar leaves the key empty while still counting as found.
    if (key != kNone && items_[key].kind == Kind::Scalar) found.key = std::string(Text(items_[key]));
    found.element = element;
    return found;
  };
  std::uint32_t key = key_of(at);
  if (key != kNone) return place(key, false);
  key = key_of([&](std::uint32_t value) {
    if (value == kNone || items_[value].kind != Kind::Sequence) return false;
    const Item& item = items_[value];
    for (std::uint32_t element = 0; element < item.count; ++element) {
      if (at(children_[item.first + element])) return true;
    }
    return false;
  });
  if (key != kNone) return place(key, true);
  // No match gives a Place whose `found` is false.
  return Place();
}
