/*
 * Builds a compact YamlTree, held as flat arrays of items, child numbers and text, either from the
 * events of a YAML parser or from a yaml-cpp node. LoadYamlTree pulls libfyaml events from
 * YamlParser and turns each into one builder call: scalars into Null or Scalar, collection starts
 * into Open, ends into Close, and aliases into Alias through a map of anchor names. The builder
 * keeps a stack of frames for the open collections and a pending_ list of finished children; Close
 * moves its own slice of pending_ into the tree's children array. Attach hands each finished node
 * to the innermost open collection, drops top-level keys that are not in root_keys, and can refuse
 * a repeated top-level key through a randomly seeded hash table. ToYamlTree walks a yaml-cpp node
 * recursively and feeds the same builder with every node marked as anchored, so that nothing is
 * skipped.
 */
#include "scene/scenemanager/yaml_tree_builder.h"

#include "scene/scenemanager/yaml_parser.h"

#include <libfyaml.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// A polynomial hash of `text` modulo the prime 2^61 - 1 at a point drawn at random once per
// process: two texts of at most n bytes collide for at most n of the 2^61 - 1 points, so a file
// cannot be made whose keys fall into one run of the table (a fixed hash, such as std::hash,
// lets one be searched for) and turn the check quadratic.
std::uint64_t KeyHash(std::string_view text) {
  constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
  // The point lies in [2, kPrime - 1]. The modulo by kPrime - 2 gives 0 to kPrime - 3, and adding
  // 2 shifts that range up. Point 0 would make the hash depend only on the last byte, and point 1
  // would reduce it to a plain sum of the bytes.
  static const std::uint64_t point = [] {
    std::random_device random;
    const std::uint64_t drawn = (std::uint64_t{random()} << 32) ^ random();
    return drawn % (kPrime - 2) + 2;
  }();
  // Multiplies modulo 2^61 - 1 using 2^61 ≡ 1: the low 61 bits plus the bits above them. For
  // inputs below kPrime the sum stays below 2 * kPrime, so a single subtraction is enough.
  const auto times = [](std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    const std::uint64_t folded = static_cast<std::uint64_t>(product & kPrime) +
                                 static_cast<std::uint64_t>(product >> 61);
    return folded >= kPrime ? folded - kPrime : folded;
  };
  std::uint64_t hash = 0;
  for (const char c : text) {
    // The +1 lets a zero byte count. Without it, "\0a" and "a" would hash alike because a leading
    // 0 leaves the hash at 0. After the correction on the next line the hash stays below kPrime.
    hash = times(hash, point) + static_cast<unsigned char>(c) + 1;
    if (hash >= kPrime) hash -= kPrime;
  }
  // The table takes the low bits: spread the high ones into them.
  return hash ^ (hash >> 29);
}

}  // namespace

// The root_keys are views compared in Attach, so the text they point into must outlive the
// builder.
YamlTreeBuilder::YamlTreeBuilder(std::size_t max_nodes, std::vector<std::string_view> root_keys)
    : max_nodes_(max_nodes), root_keys_(std::move(root_keys)) {}

// True inside a skipped collection, or when the innermost map's next value belongs to a dropped
// key. At the top level, outside any collection, nothing is skipped.
bool YamlTreeBuilder::Skipping() const {
  if (frames_.empty()) return false;
  const Frame& top = frames_.back();
  return top.node == kNone || top.skip_value;
}

// Every node and every alias is counted, skipped ones included, so skipped content still costs.
// With max_nodes 3, the fourth call throws.
void YamlTreeBuilder::Charge() {
  if (++charged_ > max_nodes_) {
    throw std::runtime_error("The scene file holds more than " + std::to_string(max_nodes_) +
                             " YAML nodes, more than a file of its size can hold");
  }
}

// The new node's number is its index in items_. Scalar and Close fill in first and count
// afterwards; a Null node keeps the values it was made with.
std::uint32_t YamlTreeBuilder::Make(YamlTree::Kind kind, int line, int column) {
  Charge();
  tree_.items_.push_back({line, column, 0, 0, kind});
  return static_cast<std::uint32_t>(tree_.items_.size() - 1);
}

// At the top level, the first real node becomes the root and later ones are ignored.
void YamlTreeBuilder::Attach(std::uint32_t node) {
  if (frames_.empty()) {
    if (!have_root_ && node != kNone) {
      tree_.root_ = node;
      have_root_ = true;
    }
    return;
  }
  Frame& top = frames_.back();
  // Children of a skipped collection are dropped, and its pending_ slice stays empty.
  if (top.node == kNone) return;
  // Consumes exactly one value after a dropped key, kNone included. An anchored value is still in
  // items_ for aliases to find, but its parent never lists it.
  if (top.skip_value) {
    top.skip_value = false;
    return;
  }
  pending_.push_back(node);
  // In the document's top map, keys and values alternate from top.start. An odd count means this
  // node is a key: 1 is the first key, 2 its value, 3 the second key.
  const bool root_key = frames_.size() == 1 && top.is_map && (pending_.size() - top.start) % 2 == 1;
  if (root_key && refuse_repeated_root_keys_ && node != kNone &&
      tree_.items_[node].kind == YamlTree::Kind::Scalar) {
    CheckRepeatedRootKey(node);
  }
  // A key of the document's map that no reader looks up: the entry goes, its value is skipped.
  if (root_key && !root_keys_.empty()) {
    const YamlTree::Item& key = tree_.items_[node];
    // Sequence and map keys are always kept; only scalar keys are compared with root_keys_.
    const bool kept =
        key.kind == YamlTree::Kind::Sequence || key.kind == YamlTree::Kind::Map ||
        (key.kind == YamlTree::Kind::Scalar &&
         std::find(root_keys_.begin(), root_keys_.end(), tree_.Text(key)) != root_keys_.end());
    // The key comes back out of pending_, and the flag makes the next Attach discard its value.
    if (!kept) {
      pending_.pop_back();
      top.skip_value = true;
      NoteIgnoredRootKey(node);
    }
  }
}

void YamlTreeBuilder::CheckRepeatedRootKey(std::uint32_t node) {
  const auto hash_of = [this](std::uint32_t key) {
    return static_cast<std::size_t>(KeyHash(tree_.Text(tree_.items_[key])));
  };
  // Grows before the insert would push the table past 3/4 full. An empty table grows to 64 slots.
  // With 48 keys in 64 slots, the 49th key gives 4*49 = 196 > 192, so the table doubles to 128.
  // Sizes stay powers of two, so `& (size - 1)` is a valid modulo.
  if (4 * (root_key_count_ + 1) > 3 * root_key_slots_.size()) {
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, 2 * root_key_slots_.size()), kNone);
    for (const std::uint32_t key : root_key_slots_) {
      if (key == kNone) continue;
      std::size_t at = hash_of(key) & (slots.size() - 1);
      while (slots[at] != kNone) at = (at + 1) & (slots.size() - 1);
      slots[at] = key;
    }
    root_key_slots_ = std::move(slots);
  }
  const std::string_view text = tree_.Text(tree_.items_[node]);
  // Linear probing from the hash slot until an empty slot. A slot holding equal text means a
  // repeat.
  std::size_t at = hash_of(node) & (root_key_slots_.size() - 1);
  for (; root_key_slots_[at] != kNone; at = (at + 1) & (root_key_slots_.size() - 1)) {
    if (tree_.Text(tree_.items_[root_key_slots_[at]]) != text) continue;
    const YamlTree::Item& key = tree_.items_[node];
    // The line is shown counted from 1, and left out for a node with line -1.
    throw std::runtime_error("The scene file holds the key \"" + std::string(text) +
                             "\" twice at its top level" +
                             (key.line >= 0 ? " (line " + std::to_string(key.line + 1) + ")"
                                            : std::string()));
  }
  root_key_slots_[at] = node;
  ++root_key_count_;
}

// Every ignored key is counted, but only the first kNamedIgnoredRootKeys are kept by node number.
void YamlTreeBuilder::NoteIgnoredRootKey(std::uint32_t node) {
  ++tree_.ignored_root_key_count_;
  if (tree_.ignored_root_keys_.size() < YamlTree::kNamedIgnoredRootKeys) {
    tree_.ignored_root_keys_.push_back(node);
  }
}

std::uint32_t YamlTreeBuilder::Null(int line, int column, bool anchored) {
  // A skipped node still passes kNone to Attach, so that a pending skip_value is consumed and the
  // key/value alternation stays right. Anchored nodes are built even when skipped, so aliases
  // elsewhere can find them.
  if (Skipping() && !anchored) {
    Charge();
    Attach(kNone);
    return kNone;
  }
  const std::uint32_t node = Make(YamlTree::Kind::Null, line, column);
  Attach(node);
  return node;
}

std::uint32_t YamlTreeBuilder::Scalar(int line, int column, std::string_view text,
                                      bool anchored) {
  if (Skipping() && !anchored) {
    Charge();
    Attach(kNone);
    return kNone;
  }
  const std::uint32_t node = Make(YamlTree::Kind::Scalar, line, column);
  YamlTree::Item& item = tree_.items_[node];
  // Scalar text is appended to one shared buffer; the item records the offset and length.
  item.first = static_cast<std::uint32_t>(tree_.text_.size());
  item.count = static_cast<std::uint32_t>(text.size());
  tree_.text_.append(text);
  Attach(node);
  return node;
}

// Adds no item. The same node number appears again among the parent's children, so the node is
// shared.
void YamlTreeBuilder::Alias(std::uint32_t node) {
  Charge();
  Attach(Skipping() ? kNone : node);
}

std::uint32_t YamlTreeBuilder::Open(YamlTree::Kind kind, int line, int column, bool anchored) {
  const bool is_map = kind == YamlTree::Kind::Map;
  std::uint32_t node = kNone;
  // A skipped collection still pushes a frame, with kNone, so its children are dropped until the
  // matching Close. An anchored one is built, and its children are built with it.
  if (Skipping() && !anchored) {
    Charge();
  } else {
    node = Make(kind, line, column);
  }
  frames_.push_back({node, static_cast<std::uint32_t>(pending_.size()), is_map, false});
  return node;
}

// Must follow a matching Open. Inner collections close first, so each collection's children end up
// contiguous in children_.
std::uint32_t YamlTreeBuilder::Close() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.node != kNone) {
    YamlTree::Item& item = tree_.items_[frame.node];
    const std::size_t children = pending_.size() - frame.start;
    item.first = static_cast<std::uint32_t>(tree_.children_.size());
    // A map's count is its number of pairs: six pending children give count 3.
    item.count = static_cast<std::uint32_t>(frame.is_map ? children / 2 : children);
    tree_.children_.insert(tree_.children_.end(), pending_.begin() + frame.start,
                           pending_.end());
    pending_.resize(frame.start);
  }
  // The closed collection, or kNone, is then handed to its parent like any other node.
  Attach(frame.node);
  return frame.node;
}

YamlTree YamlTreeBuilder::Finish() {
  // Empty input gets an uncharged null root with line -1.
  if (!have_root_) {
    tree_.items_.push_back({-1, -1, 0, 0, YamlTree::Kind::Null});
    tree_.root_ = static_cast<std::uint32_t>(tree_.items_.size() - 1);
    have_root_ = true;
  }
  root_key_slots_.clear();
  root_key_slots_.shrink_to_fit();
  tree_.items_.shrink_to_fit();
  tree_.children_.shrink_to_fit();
  tree_.text_.shrink_to_fit();
  // Moves the tree out, which leaves the builder's own tree moved-from.
  return std::move(tree_);
}

// Lines arrive counted from 0 and are shown counted from 1.
std::string MoreThanOneDocument(int line) {
  return "The scene file holds more than one document (the second starts on line " +
         std::to_string(line + 1) + ")";
}

YamlTree LoadYamlTree(std::string_view text, std::size_t max_depth, std::size_t max_nodes,
                      std::vector<std::string_view> root_keys, bool whole) {
  YamlParser parser(text);
  YamlTreeBuilder builder(max_nodes, std::move(root_keys));
  if (whole) builder.RefuseRepeatedRootKeys();
  // An anchor names its node from the node's first event on, so that an alias inside a
  // collection may name the collection itself; a later anchor of the same name replaces it.
  std::unordered_map<std::string, std::uint32_t> anchors;
  // Called with the builder's return value. For a collection, Open returns its number before any
  // child, so an alias inside the collection can name it.
  const auto name = [&anchors](const YamlParser::Event& event, std::uint32_t node) {
    const std::string_view anchor = YamlParser::AnchorOf(event);
    if (!anchor.empty()) anchors[std::string(anchor)] = node;
  };
  bool in_document = false;
  for (;;) {
    const YamlParser::Event event = parser.Next();
    // A null event ends the stream.
    if (event.get() == nullptr) break;
    switch (event->type) {
      case FYET_DOCUMENT_START:
        // A second document start ends the read. Without whole, the first document is returned;
        // with whole, it is refused.
        if (in_document) {
          if (!whole) return builder.Finish();
          throw std::runtime_error(MoreThanOneDocument(parser.StartOf(event).line));
        }
        in_document = true;
        break;
      case FYET_SCALAR: {
        const YamlParser::Place at = parser.StartOf(event);
        // Whether the node is anchored is worked out before the builder call, so that a skipped
        // anchored node is still built.
        const bool anchored = !YamlParser::AnchorOf(event).empty();
        name(event, YamlParser::IsNull(event)
                        ? builder.Null(at.line, at.column, anchored)
                        : builder.Scalar(at.line, at.column, YamlParser::Text(event), anchored));
        break;
      }
      case FYET_ALIAS: {
        const std::string_view anchor = YamlParser::Text(event);
        const auto found = anchors.find(std::string(anchor));
        if (found == anchors.end()) {
          const YamlParser::Place at = parser.StartOf(event);
          throw std::runtime_error("The scene file's alias *" + std::string(anchor) +
                                   " (line " + std::to_string(at.line + 1) +
                                   ") names no anchor before it");
        }
        builder.Alias(found->second);
        break;
      }
      case FYET_MAPPING_START:
      case FYET_SEQUENCE_START: {
        const YamlParser::Place at = parser.StartOf(event);
        // Checked before opening. With max_depth 2, a third nested collection finds Depth() == 2
        // and throws.
        if (builder.Depth() >= max_depth) {
          throw std::runtime_error("The scene file nests deeper than the YAML reader allows (line " +
                                   std::to_string(at.line + 1) + ")");
        }
        name(event, builder.Open(event->type == FYET_MAPPING_START ? YamlTree::Kind::Map
                                                                   : YamlTree::Kind::Sequence,
                                 at.line, at.column, !YamlParser::AnchorOf(event).empty()));
        break;
      }
      case FYET_MAPPING_END:
      case FYET_SEQUENCE_END:
        builder.Close();
        break;
      // Stream and document ends, and the other event types, change nothing.
      default:
        break;
    }
  }
  return builder.Finish();
}

namespace {

// Every yaml-cpp node reached again by identity, compared with is(), becomes an Alias of the
// number it first got. The linear search is why the cost is the square of the node count.
void Add(YamlTreeBuilder& builder, const YAML::Node& node,
         std::vector<std::pair<YAML::Node, std::uint32_t>>& made) {
  for (const auto& [known, number] : made) {
    if (known.is(node)) {
      builder.Alias(number);
      return;
    }
  }
  const YAML::Mark mark = node.Mark();
  switch (node.Type()) {
    case YAML::NodeType::Scalar:
      made.emplace_back(node, builder.Scalar(mark.line, mark.column, node.Scalar(), true));
      return;
    case YAML::NodeType::Sequence:
      // A collection is recorded before its children, so a child that is the collection itself
      // becomes an alias.
      made.emplace_back(node, builder.Open(YamlTree::Kind::Sequence, mark.line, mark.column, true));
      for (const YAML::Node& element : node) Add(builder, element, made);
      builder.Close();
      return;
    case YAML::NodeType::Map:
      made.emplace_back(node, builder.Open(YamlTree::Kind::Map, mark.line, mark.column, true));
      // Each key is followed by its value, which matches the alternation that the builder's maps
      // count on.
      for (const auto& entry : node) {
        Add(builder, entry.first, made);
        Add(builder, entry.second, made);
      }
      builder.Close();
      return;
    case YAML::NodeType::Null:
    // A null or undefined node becomes a null item.
    case YAML::NodeType::Undefined:
      made.emplace_back(node, builder.Null(mark.line, mark.column, true));
      return;
  }
}

}  // namespace

YamlTree ToYamlTree(const YAML::Node& node) {
  // SIZE_MAX means no node limit, and an empty root_keys list keeps everything.
  YamlTreeBuilder builder(SIZE_MAX, {});
  // An undefined node gives a tree whose only item is the null root.
  if (!node.IsDefined()) return builder.Finish();
  std::vector<std::pair<YAML::Node, std::uint32_t>> made;
  Add(builder, node, made);
  return builder.Finish();
}
