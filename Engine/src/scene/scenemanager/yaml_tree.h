#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class YamlNode;

// The node tree of one YAML document as the scene reader holds it: every node in one vector,
// every scalar's text in one buffer, and the children of every collection in one vector of node
// numbers, so that building the tree is a few appends per node and freeing it is three blocks.
//
// A map's children are its entries in the document's order, key then value, duplicates kept. An
// alias is the number of its anchor's node, so that a node may be reached many times (and, as
// yaml-cpp's own loader makes it, may even contain itself); readers that follow aliases must
// count what they visit. Nodes are made by YamlTreeBuilder; YamlNode is the handle readers use.
class YamlTree {
 public:
  enum class Kind : std::uint8_t { Null, Scalar, Sequence, Map };

  YamlTree();

  // The document's root: a null node for an empty document.
  YamlNode Root() const;
  // Nodes made, for tests and budgets.
  std::size_t NodeCount() const { return items_.size(); }

  // The keys of the document's map whose entries the builder dropped because no reader looks
  // them up (YamlTreeBuilder's `root_keys`): how many, and the first kNamedIgnoredRootKeys of
  // them in document order, so that a reader can name what it ignores.
  // Where a value that the reader refused sits, for naming it: the map entry whose value is the
  // node that starts at `line` and `column` (counted from 0), or whose value is a sequence that
  // holds that node. Costs a scan of the tree.
  struct Place {
    bool found = false;
    std::string key;  // the entry's key; empty when it is not a scalar
    bool element = false;  // the node is an element of the entry's value
  };
  Place PlaceOf(int line, int column) const;

  static constexpr std::size_t kNamedIgnoredRootKeys = 5;
  std::size_t IgnoredRootKeyCount() const { return ignored_root_key_count_; }
  std::vector<YamlNode> FirstIgnoredRootKeys() const;

 private:
  friend class YamlNode;
  friend class YamlTreeBuilder;

  // Scalars: the text at `first`, `count` bytes long. Collections: `count` children (a map's
  // entries, two each) from `first` on in `children_`. `line` is -1 for a node without a place
  // in the text.
  struct Item {
    std::int32_t line;
    std::int32_t column;
    std::uint32_t first;
    std::uint32_t count;
    Kind kind;
  };

  std::string_view Text(const Item& item) const {
    return std::string_view(text_.data() + item.first, item.count);
  }

  std::vector<Item> items_;
  std::vector<std::uint32_t> children_;
  std::string text_;
  std::uint32_t root_ = 0;
  std::vector<std::uint32_t> ignored_root_keys_;
  std::size_t ignored_root_key_count_ = 0;
};
