#include "scene/scenemanager/yaml_deep_reader.h"

#include "scene/scenemanager/yaml_tree_builder.h"

#include <yaml.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Position(const yaml_mark_t& mark) {
  return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1);
}

// Owns the parser state for one call.
class Parser {
 public:
  explicit Parser(const std::string& text) {
    if (yaml_parser_initialize(&parser_) == 0) throw std::runtime_error("Out of memory");
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~Parser() { yaml_parser_delete(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The next event into `event`, which the caller must release; throws on a syntax error.
  void Next(yaml_event_t& event) {
    if (yaml_parser_parse(&parser_, &event) != 0) return;
    std::string message = parser_.problem != nullptr ? parser_.problem : "invalid YAML";
    if (parser_.context != nullptr) message = std::string(parser_.context) + ": " + message;
    throw std::runtime_error("The scene file is not valid YAML (" +
                             Position(parser_.problem_mark) + "): " + message);
  }

 private:
  yaml_parser_t parser_;
};

// Releases one event however the step that reads it ends.
class Event {
 public:
  Event() = default;
  ~Event() { yaml_event_delete(&event_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  yaml_event_t& get() { return event_; }

 private:
  yaml_event_t event_{};
};

bool IsNullScalar(const yaml_event_t& event) {
  const auto& scalar = event.data.scalar;
  if (scalar.style != YAML_PLAIN_SCALAR_STYLE || scalar.tag != nullptr) return false;
  const std::string value(reinterpret_cast<const char*>(scalar.value), scalar.length);
  return value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL";
}

std::string AnchorOf(const yaml_char_t* anchor) {
  return anchor != nullptr ? std::string(reinterpret_cast<const char*>(anchor)) : std::string();
}

// An open map or sequence: the node, and for a map the key that waits for its value. Nodes are
// never assigned to once bound (assigning to a bound YAML::Node rewrites the node it refers to),
// so the waiting key is replaced through the optional.
struct Open {
  YAML::Node node;
  bool is_map;
  std::optional<YAML::Node> key;
  std::string anchor;
};

// Makes every node of one document in the same memory, so that linking a child into its parent
// never has to merge the two nodes' memories (which costs the size of the child's subtree, and
// so the square of the depth over a chain). The nodes hang off one sequence that is never
// returned.
class Arena {
 public:
  Arena() : nodes_(YAML::NodeType::Sequence) {}

  YAML::Node Scalar(const yaml_event_t& event) {
    YAML::Node node = Fresh();
    if (IsNullScalar(event)) {
      node = YAML::Null;
    } else {
      node = std::string(reinterpret_cast<const char*>(event.data.scalar.value),
                         event.data.scalar.length);
    }
    return node;
  }

  YAML::Node Collection(YAML::NodeType::value type) {
    YAML::Node node = Fresh();
    node = YAML::Node(type);
    return node;
  }

 private:
  YAML::Node Fresh() { return nodes_[count_++]; }

  YAML::Node nodes_;
  std::size_t count_ = 0;
};

}  // namespace

YAML::Node LoadDeepYaml(const std::string& text, std::size_t max_depth) {
  Parser parser(text);
  Arena arena;
  std::vector<Open> open;
  std::map<std::string, YAML::Node> anchors;  // complete anchored nodes only
  std::optional<YAML::Node> root;

  const auto add = [&](const YAML::Node& value) {
    if (open.empty()) {
      root.reset();
      root.emplace(value);
      return;
    }
    Open& top = open.back();
    if (!top.is_map) {
      top.node.push_back(value);
    } else if (!top.key) {
      top.key.emplace(value);
    } else {
      top.node.force_insert(*top.key, value);
      top.key.reset();
    }
  };
  // A later anchor of the same name hides the earlier one.
  const auto anchor = [&](const std::string& name, const YAML::Node& node) {
    if (name.empty()) return;
    anchors.erase(name);
    anchors.emplace(name, node);
  };
  const auto result = [&]() { return root ? *root : YAML::Node(); };

  for (;;) {
    Event event;
    parser.Next(event.get());
    const yaml_event_t& e = event.get();
    switch (e.type) {
      case YAML_STREAM_END_EVENT:
      case YAML_DOCUMENT_END_EVENT:
        return result();
      case YAML_SCALAR_EVENT: {
        const YAML::Node node = arena.Scalar(e);
        anchor(AnchorOf(e.data.scalar.anchor), node);
        add(node);
        break;
      }
      case YAML_ALIAS_EVENT: {
        const std::string name = AnchorOf(e.data.alias.anchor);
        const auto found = anchors.find(name);
        if (found == anchors.end()) {
          // Either never defined or still open: an open one would contain itself.
          throw std::runtime_error("The scene file's alias *" + name + " (" +
                                   Position(e.start_mark) +
                                   ") names no complete node before it");
        }
        add(found->second);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (open.size() >= max_depth) {
          throw std::runtime_error("The scene file nests deeper than the YAML reader allows (" +
                                   Position(e.start_mark) + ")");
        }
        const bool is_map = e.type == YAML_MAPPING_START_EVENT;
        open.push_back({arena.Collection(is_map ? YAML::NodeType::Map : YAML::NodeType::Sequence),
                        is_map, std::nullopt,
                        AnchorOf(is_map ? e.data.mapping_start.anchor
                                        : e.data.sequence_start.anchor)});
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        Open done = std::move(open.back());
        open.pop_back();
        anchor(done.anchor, done.node);
        add(done.node);
        break;
      }
      default:
        break;
    }
  }
}

YamlTree LoadDeepYamlTree(const std::string& text, std::size_t max_depth, std::size_t max_nodes,
                          std::vector<std::string_view> root_keys, bool whole) {
  Parser parser(text);
  YamlTreeBuilder builder(max_nodes, std::move(root_keys));
  if (whole) builder.RefuseRepeatedRootKeys();
  // The anchor of every collection open, and the complete anchored nodes.
  std::vector<std::string> open_anchors;
  std::map<std::string, std::uint32_t> anchors;
  const auto anchor = [&](const std::string& name, std::uint32_t node) {
    if (name.empty()) return;
    anchors.erase(name);
    anchors.emplace(name, node);
  };
  for (;;) {
    Event event;
    parser.Next(event.get());
    const yaml_event_t& e = event.get();
    switch (e.type) {
      case YAML_STREAM_END_EVENT:
        return builder.Finish();
      case YAML_DOCUMENT_END_EVENT: {
        if (!whole) return builder.Finish();
        Event next;
        parser.Next(next.get());
        if (next.get().type == YAML_DOCUMENT_START_EVENT) {
          throw std::runtime_error(MoreThanOneDocument(static_cast<int>(next.get().start_mark.line)));
        }
        return builder.Finish();
      }
      case YAML_SCALAR_EVENT: {
        const std::string name = AnchorOf(e.data.scalar.anchor);
        // A whole scene file's nodes carry their place, for the refusals that name a line.
        const int line = whole ? static_cast<int>(e.start_mark.line) : -1;
        const int column = whole ? static_cast<int>(e.start_mark.column) : -1;
        const std::uint32_t node =
            IsNullScalar(e)
                ? builder.Null(line, column, !name.empty())
                : builder.Scalar(line, column,
                                 std::string_view(reinterpret_cast<const char*>(e.data.scalar.value),
                                                  e.data.scalar.length),
                                 !name.empty());
        anchor(name, node);
        break;
      }
      case YAML_ALIAS_EVENT: {
        const std::string name = AnchorOf(e.data.alias.anchor);
        const auto found = anchors.find(name);
        if (found == anchors.end()) {
          throw std::runtime_error("The scene file's alias *" + name + " (" +
                                   Position(e.start_mark) +
                                   ") names no complete node before it");
        }
        builder.Alias(found->second);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (builder.Depth() >= max_depth) {
          throw std::runtime_error("The scene file nests deeper than the YAML reader allows (" +
                                   Position(e.start_mark) + ")");
        }
        const bool is_map = e.type == YAML_MAPPING_START_EVENT;
        open_anchors.push_back(
            AnchorOf(is_map ? e.data.mapping_start.anchor : e.data.sequence_start.anchor));
        builder.Open(is_map ? YamlTree::Kind::Map : YamlTree::Kind::Sequence,
                     whole ? static_cast<int>(e.start_mark.line) : -1,
                     whole ? static_cast<int>(e.start_mark.column) : -1,
                     !open_anchors.back().empty());
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        const std::uint32_t node = builder.Close();
        anchor(open_anchors.back(), node);
        open_anchors.pop_back();
        break;
      }
      default:
        break;
    }
  }
}

namespace {

// Whether some line that starts at column 0 with something other than a kept key, a comment or
// a document marker is followed by `least` bytes or more before the next such line: only then
// can there be a long ignored value to cut. Costs a scan for line breaks.
bool MayHoldLongIgnoredValue(const std::string& text, const std::vector<std::string_view>& root_keys,
                             std::size_t least) {
  std::size_t candidate = std::string::npos;  // start of the last unknown top-level line
  for (std::size_t line = 0; line < text.size();) {
    const char first = text[line];
    const bool top_level = first != ' ' && first != '\t' && first != '\n' && first != '\r' &&
                           first != '#';
    if (top_level) {
      if (candidate != std::string::npos && line - candidate >= least) return true;
      candidate = std::string::npos;
      const std::size_t colon = text.find(':', line);
      const std::size_t end = text.find('\n', line);
      const std::string_view key(text.data() + line,
                                 (colon < end ? colon : std::min(end, text.size())) - line);
      const bool kept = colon < end &&
                        std::find(root_keys.begin(), root_keys.end(), key) != root_keys.end();
      if (!kept) candidate = line;
    }
    const std::size_t end = text.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return candidate != std::string::npos && text.size() - candidate >= least;
}

// libyaml's marks count characters, and not a byte-order mark at the start; the text is cut by
// bytes. Turns mark indexes, asked for in rising order, into the byte offsets of a UTF-8 text.
class ByteOffsets {
 public:
  explicit ByteOffsets(const std::string& text)
      : text_(text), byte_(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0) {}

  std::size_t At(std::size_t index) {
    while (character_ < index && byte_ < text_.size()) {
      // One character: its lead byte and its continuation bytes.
      ++byte_;
      while (byte_ < text_.size() && (static_cast<unsigned char>(text_[byte_]) & 0xC0) == 0x80) {
        ++byte_;
      }
      ++character_;
    }
    return byte_;
  }

 private:
  const std::string& text_;
  std::size_t byte_;
  std::size_t character_ = 0;
};

// A byte-order mark of UTF-16, which libyaml reads as such: its indexes are no UTF-8 offsets.
bool IsUtf16(const std::string& text) {
  return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
}

}  // namespace

std::string WithoutIgnoredValues(std::string text, const std::vector<std::string_view>& root_keys,
                                 std::size_t least) {
  if (IsUtf16(text) || !MayHoldLongIgnoredValue(text, root_keys, least)) return text;
  // Byte ranges to cut, found in one pass over the events.
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  try {
    Parser parser(text);
    ByteOffsets offsets(text);
    std::size_t depth = 0;
    bool expect_key = true;  // at depth 1 in the document's map
    bool ignored_value = false;
    bool root_is_map = false;
    // The ignored value open: its start, and whether an anchor was met inside.
    std::size_t value_start = 0;
    bool value_anchored = false;
    bool value_flow = false;
    bool in_value = false;
    for (bool done = false; !done;) {
      Event event;
      parser.Next(event.get());
      const yaml_event_t& e = event.get();
      const auto at_top_entry = [&] { return root_is_map && depth == 1 && !in_value; };
      switch (e.type) {
        case YAML_STREAM_END_EVENT:
        case YAML_DOCUMENT_END_EVENT:
          done = true;
          break;
        case YAML_SCALAR_EVENT:
        case YAML_ALIAS_EVENT:
          if (e.type == YAML_SCALAR_EVENT && e.data.scalar.anchor != nullptr) value_anchored = true;
          if (at_top_entry()) {
            if (expect_key) {
              const std::string_view key =
                  e.type == YAML_SCALAR_EVENT
                      ? std::string_view(reinterpret_cast<const char*>(e.data.scalar.value),
                                         e.data.scalar.length)
                      : std::string_view();
              ignored_value = e.type == YAML_SCALAR_EVENT &&
                              std::find(root_keys.begin(), root_keys.end(), key) ==
                                  root_keys.end();
            }
            expect_key = !expect_key;
          }
          break;
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
          const bool is_map = e.type == YAML_MAPPING_START_EVENT;
          const bool anchored = (is_map ? e.data.mapping_start.anchor
                                        : e.data.sequence_start.anchor) != nullptr;
          // Only a block map: in a flow map, what follows a value on its line would move.
          if (depth == 0) {
            root_is_map = is_map && e.data.mapping_start.style != YAML_FLOW_MAPPING_STYLE;
          }
          if (at_top_entry() && expect_key) {
            ignored_value = false;  // a collection as a key: kept
          } else if (at_top_entry() && ignored_value) {
            in_value = true;
            value_start = offsets.At(e.start_mark.index);
            value_anchored = anchored;
            value_flow = is_map ? e.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE
                                : e.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE;
          } else if (anchored) {
            value_anchored = true;
          }
          ++depth;
          break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
          --depth;
          if (root_is_map && depth == 1) {
            const std::size_t value_end = in_value ? offsets.At(e.end_mark.index) : 0;
            if (in_value && value_flow && !value_anchored && value_end - value_start >= least) {
              cuts.emplace_back(value_start, value_end);
            }
            in_value = false;
            expect_key = !expect_key;
          }
          break;
        default:
          break;
      }
    }
  } catch (const std::runtime_error&) {
    return text;  // the caller's parser reports the text's faults
  }
  if (cuts.empty()) return text;
  std::string kept;
  kept.reserve(text.size());
  std::size_t from = 0;
  for (const auto& [start, end] : cuts) {
    kept.append(text, from, start - from);
    for (std::size_t i = start; i < end; ++i) {
      if (text[i] == '\n' || text[i] == '\r') kept += text[i];
    }
    from = end;
  }
  kept.append(text, from, std::string::npos);
  return kept;
}
