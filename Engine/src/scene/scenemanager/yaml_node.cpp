/*
 * Answers questions about one node of a YamlTree the way a const YAML::Node answers them, reading
 * kinds, texts, marks and children straight from the tree's flat item and child vectors. Each
 * accessor that reads the item first calls CheckValid, so a handle left by a failed look-up throws
 * YAML::InvalidNode naming its key. Look-ups by key or index scan a map's entries in order, each
 * entry being a key child followed by its value child, and a miss gives an invalid handle rather
 * than throwing. Numeric conversions try YamlNumber's plain-decimal reader first and leave any
 * other text to yaml-cpp, rethrowing its failure with this node's mark.
 */
#include "scene/scenemanager/yaml_node.h"

#include "scene/scenemanager/yaml_number.h"

#include <yaml-cpp/yaml.h>

#include <string>

namespace {

// A number from a scalar's text: the plain decimals directly, everything else by yaml-cpp's own
// conversion of the same text, so that what it accepts and the value it gives stay its own. Its
// error is raised again with the node's mark, as the conversion of the node itself would raise it.
template <typename T>
T ReadNumber(const YamlNode& node) {
  // A null, sequence or map fails with this node's place, as the library's conversion of the node
  // would.
  if (!node.IsScalar()) throw YAML::TypedBadConversion<T>(node.Mark());
  const std::string_view text = node.Scalar();
  T value{};
  // Only plain decimals that fit the type return here: "1.5" does, while "+1.5", "0x10" or an
  // out-of-range integer fall through to the library.
  if (YamlNumber::ParsePlain(text, value)) return value;
  try {
    // The copy has no place in the text, so a failure is caught and thrown again with this node's
    // mark.
    return YAML::Node(std::string(text)).as<T>();
  } catch (const YAML::BadConversion&) {
    throw YAML::TypedBadConversion<T>(node.Mark());
  }
}

// A sequence of exactly `N` reals, read in single precision.
template <typename T, int N>
T ReadVector(const YamlNode& node, T value) {
  // A vec4 read from a 3-element sequence fails here, before any element is read.
  if (!node.IsSequence() || node.size() != N) throw YAML::TypedBadConversion<T>(node.Mark());
  // Each element goes through as<float>, so a bad element throws with that element's own mark.
  for (int i = 0; i < N; ++i) value[i] = node[i].as<float>();
  return value;
}

}  // namespace

// missing_key_ is empty for a valid handle.
void YamlNode::ThrowInvalid() const { throw YAML::InvalidNode(missing_key_); }

YamlTree::Kind YamlNode::Kind() const {
  CheckValid();
  return item().kind;
}

std::string_view YamlNode::Scalar() const {
  CheckValid();
  const YamlTree::Item& node = item();
  // Null, sequence and map nodes give an empty view.
  return node.kind == YamlTree::Kind::Scalar ? tree_->Text(node) : std::string_view();
}

YAML::Mark YamlNode::Mark() const {
  CheckValid();
  const YamlTree::Item& node = item();
  // Nodes without a place in the text give the null mark.
  if (node.line < 0) return YAML::Mark::null_mark();
  YAML::Mark mark;
  mark.line = node.line;
  mark.column = node.column;
  return mark;
}

std::size_t YamlNode::size() const {
  CheckValid();
  const YamlTree::Item& node = item();
  const bool collection =
      node.kind == YamlTree::Kind::Sequence || node.kind == YamlTree::Kind::Map;
  // A map's count is its entries, so it has twice as many children.
  return collection ? node.count : 0;
}

bool YamlNode::is(const YamlNode& other) const {
  if (!IsDefined() || !other.IsDefined()) ThrowInvalid();
  // Identity is the item number, so an alias and its anchor, which share one item, compare equal.
  return tree_ == other.tree_ && index_ == other.index_;
}

YamlNode YamlNode::operator[](std::string_view key) const {
  CheckValid();
  const YamlTree::Item& node = item();
  switch (node.kind) {
    // Indexing a scalar throws, as yaml-cpp does, rather than giving an invalid node.
    case YamlTree::Kind::Scalar: throw YAML::BadSubscript(Mark(), std::string(key));
    case YamlTree::Kind::Map:
      for (std::uint32_t entry = 0; entry < node.count; ++entry) {
        const YamlTree::Item& name = tree_->items_[tree_->children_[node.first + 2 * entry]];
        // Keys that are not scalars never match, and with duplicate keys the first entry in
        // document order wins.
        if (name.kind == YamlTree::Kind::Scalar && tree_->Text(name) == key) {
          return Child(2 * entry + 1);
        }
      }
      break;
    case YamlTree::Kind::Null:
    case YamlTree::Kind::Sequence: break;
  }
  // A null node, a sequence, or a map without the key all give an invalid handle remembering
  // `key`.
  return YamlNode(*tree_, key);
}

YamlNode YamlNode::operator[](std::size_t index) const {
  CheckValid();
  const YamlTree::Item& node = item();
  switch (node.kind) {
    case YamlTree::Kind::Scalar: throw YAML::BadSubscript(Mark(), index);
    case YamlTree::Kind::Sequence:
      // An index at or past the count falls through to the invalid handle.
      if (index < node.count) return Child(static_cast<std::uint32_t>(index));
      break;
    case YamlTree::Kind::Map:
      // A key that reads as this number, as yaml-cpp compares them.
      for (std::uint32_t entry = 0; entry < node.count; ++entry) {
        const YamlNode name = Child(2 * entry);
        if (!name.IsScalar()) continue;
        std::size_t number = 0;
        // Keys that the library cannot decode as an unsigned number are skipped.
        if (YAML::convert<std::size_t>::decode(YAML::Node(std::string(name.Scalar())), number) &&
            number == index) {
          return Child(2 * entry + 1);
        }
      }
      break;
    case YamlTree::Kind::Null: break;
  }
  // The remembered key is the index in decimal, e.g. 7 gives "7".
  return YamlNode(*tree_, std::to_string(index));
}

YamlNode::Iterator YamlNode::begin() const {
  // Sequences, scalars, nulls and invalid handles give equal begin and end, and iterators compare
  // only the entry number, so a loop over them runs zero times.
  if (!IsDefined() || item().kind != YamlTree::Kind::Map) return Iterator(tree_, 0, 0);
  return Iterator(tree_, item().first, 0);
}

YamlNode::Iterator YamlNode::end() const {
  if (!IsDefined() || item().kind != YamlTree::Kind::Map) return Iterator(tree_, 0, 0);
  // The end entry is the map's entry count, one past its last entry.
  return Iterator(tree_, item().first, item().count);
}

template <>
std::string YamlNode::as<std::string>() const {
  CheckValid();
  switch (item().kind) {
    // A null node reads as the text "null", as yaml-cpp gives it.
    case YamlTree::Kind::Null: return "null";
    case YamlTree::Kind::Scalar: return std::string(Scalar());
    default: throw YAML::TypedBadConversion<std::string>(Mark());
  }
}

template <>
bool YamlNode::as<bool>() const {
  CheckValid();
  if (!IsScalar()) throw YAML::TypedBadConversion<bool>(Mark());
  const std::string_view text = Scalar();
  // The words this program writes; every other spelling is the library's to judge.
  if (text == "true") return true;
  if (text == "false") return false;
  try {
    return YAML::Node(std::string(text)).as<bool>();
  } catch (const YAML::BadConversion&) {
    throw YAML::TypedBadConversion<bool>(Mark());
  }
}

template <>
int YamlNode::as<int>() const {
  CheckValid();
  return ReadNumber<int>(*this);
}

template <>
long long YamlNode::as<long long>() const {
  CheckValid();
  return ReadNumber<long long>(*this);
}

template <>
float YamlNode::as<float>() const {
  CheckValid();
  return ReadNumber<float>(*this);
}

template <>
double YamlNode::as<double>() const {
  CheckValid();
  return ReadNumber<double>(*this);
}

template <>
glm::vec3 YamlNode::as<glm::vec3>() const {
  CheckValid();
  return ReadVector<glm::vec3, 3>(*this, glm::vec3(0.0f));
}

template <>
glm::vec4 YamlNode::as<glm::vec4>() const {
  CheckValid();
  return ReadVector<glm::vec4, 4>(*this, glm::vec4(0.0f));
}

template <>
glm::mat4 YamlNode::as<glm::mat4>() const {
  CheckValid();
  // Any other size, or a non-sequence, fails before anything is read.
  if (!IsSequence() || size() != 16) throw YAML::TypedBadConversion<glm::mat4>(Mark());
  glm::mat4 value(1.0f);
  // glm indexes column then row, so the 16 elements fill the matrix column by column: element 6
  // goes to column 1, row 2.
  for (int k = 0; k < 16; ++k) value[k / 4][k % 4] = (*this)[k].as<float>();
  return value;
}
