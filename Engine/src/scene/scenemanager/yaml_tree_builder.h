#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scenemanager/yaml_tree.h"

namespace YAML {
class Node;
}

// Makes a YamlTree from the events of a YAML parser, one call per event, without recursion.
//
// Two things bound what a text can cost. Every node made and every alias counts against
// `max_nodes` (std::runtime_error past it), which a caller ties to the size of the text. And
// when the document is a map, the values of its entries whose key is not one of `root_keys` are
// not built at all (an empty list keeps everything): a reader that looks up only those keys sees
// the same document. Anchored nodes among the skipped values are still built, so that aliases
// elsewhere find them.
class YamlTreeBuilder {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  YamlTreeBuilder(std::size_t max_nodes, std::vector<std::string_view> root_keys);

  // Each adds one node to the collection open innermost and returns its number, or kNone for a
  // node that is skipped. A node without a place in the text has line -1.
  std::uint32_t Null(int line, int column, bool anchored);
  std::uint32_t Scalar(int line, int column, std::string_view text, bool anchored);
  // Adds a node made before (an alias's anchor) again.
  void Alias(std::uint32_t node);
  // Opens a sequence or a map, whose nodes follow until Close().
  std::uint32_t Open(YamlTree::Kind kind, int line, int column, bool anchored);
  // Closes the collection open innermost; returns its number, kNone when it was skipped.
  std::uint32_t Close();
  // Collections open.
  std::size_t Depth() const { return frames_.size(); }
  // From now on a scalar key that the document's map holds a second time throws
  // std::runtime_error with the key and its line (when the node has one). The keys are found
  // again by their place in the tree's own text, never copied.
  void RefuseRepeatedRootKeys() { refuse_repeated_root_keys_ = true; }

  // The tree of the nodes added; the root is the first node added at the top, a null node when
  // there was none.
  YamlTree Finish();

 private:
  struct Frame {
    std::uint32_t node;  // kNone for a skipped collection
    std::uint32_t start;  // its first child in pending_
    bool is_map;
    bool skip_value;  // the map's next value is skipped
  };

  // Whether a node added now is skipped.
  bool Skipping() const;
  std::uint32_t Make(YamlTree::Kind kind, int line, int column);
  void Charge();
  // Hands a finished node (or kNone) to the collection open innermost.
  void Attach(std::uint32_t node);
  // Throws when the document's map held the scalar key `node` before; remembers it otherwise.
  void CheckRepeatedRootKey(std::uint32_t node);
  // Files a key of the document's map that is not one of `root_keys_`.
  void NoteIgnoredRootKey(std::uint32_t node);

  YamlTree tree_;
  std::size_t max_nodes_;
  std::size_t charged_ = 0;
  std::vector<std::string_view> root_keys_;
  std::vector<Frame> frames_;
  std::vector<std::uint32_t> pending_;
  bool have_root_ = false;
  bool refuse_repeated_root_keys_ = false;
  // The scalar keys of the document's map seen so far, as an open-addressing table of node
  // numbers (kNone where empty) hashed by their text with a hash drawn at random; a power of
  // two long, at most 3/4 full.
  std::vector<std::uint32_t> root_key_slots_;
  std::size_t root_key_count_ = 0;
};

// The text of the refusal of a second document that starts on `line` (counted from 0).
std::string MoreThanOneDocument(int line);

// The first YAML document of the UTF-8 `text`, read by the YAML 1.2 parser (YamlParser) into a
// tree built from `max_nodes` and `root_keys` as the builder builds one. Every node carries its
// line and column; a plain empty, "~" or null scalar without a tag is a null node, and an alias
// is its anchor's node (an alias inside the anchored collection makes a node that contains
// itself). Throws std::runtime_error for a text that is not YAML (with the parser's line,
// column and words), for an alias without its anchor, for a text that nests more than
// `max_depth` collections deep and past `max_nodes`; when `whole` is set, also for a key that
// the document's map holds twice and for a text of more than one document, whose content would
// otherwise be dropped without a word.
YamlTree LoadYamlTree(std::string_view text, std::size_t max_depth, std::size_t max_nodes,
                      std::vector<std::string_view> root_keys, bool whole = false);

// The tree of a node of yaml-cpp's own, shared nodes shared again. Meant for records of a few
// nodes: finding shared nodes costs the square of their number.
YamlTree ToYamlTree(const YAML::Node& node);
