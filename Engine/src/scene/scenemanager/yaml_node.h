#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <yaml-cpp/mark.h>

#include "scene/scenemanager/yaml_tree.h"

// A handle on one node of a YamlTree, answering as a const YAML::Node of a loaded document
// answers: the same types, values, marks and exceptions, so that the scene reader reads and
// fails as it did on yaml-cpp's own tree.
//
// A look-up that finds nothing gives an invalid node that remembers the key (yaml-cpp's zombie
// node): IsDefined() is false, and every other question throws YAML::InvalidNode naming the key.
// Indexing a scalar throws YAML::BadSubscript. Iterating gives the entries of a map; any other
// node has none. The handle does not own the tree, which must outlive it.
class YamlNode {
 public:
  // One entry of a map: `first` and `second`, as yaml-cpp's iterators give them.
  struct Entry;
  class Iterator {
   public:
    Iterator(const YamlTree* tree, std::uint32_t first, std::uint32_t entry)
        : tree_(tree), first_(first), entry_(entry) {}
    Entry operator*() const;
    Iterator& operator++() {
      ++entry_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return entry_ != other.entry_; }
    bool operator==(const Iterator& other) const { return entry_ == other.entry_; }

   private:
    const YamlTree* tree_;
    std::uint32_t first_;  // the map's first child
    std::uint32_t entry_;
  };

  YamlNode(const YamlTree& tree, std::uint32_t index) : tree_(&tree), index_(index) {}

  bool IsDefined() const { return index_ != kInvalid; }
  YamlTree::Kind Kind() const;
  bool IsNull() const { return Kind() == YamlTree::Kind::Null; }
  bool IsScalar() const { return Kind() == YamlTree::Kind::Scalar; }
  bool IsSequence() const { return Kind() == YamlTree::Kind::Sequence; }
  bool IsMap() const { return Kind() == YamlTree::Kind::Map; }
  // The text of a scalar; empty for any other node.
  std::string_view Scalar() const;
  YAML::Mark Mark() const;
  // Elements of a sequence, entries of a map; 0 for anything else.
  std::size_t size() const;
  // The same node (an alias and its anchor are).
  bool is(const YamlNode& other) const;

  // The value of the first entry whose key is a scalar of that text, as node[key] finds it.
  YamlNode operator[](std::string_view key) const;
  YamlNode operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  YamlNode operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  // The element at `index` of a sequence.
  YamlNode operator[](std::size_t index) const;
  YamlNode operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }

  Iterator begin() const;
  Iterator end() const;

  // node.as<T>() of yaml-cpp for the types scene files hold: std::string (a null node reads
  // "null"), bool, int, long long, float, double, glm::vec3, glm::vec4 and glm::mat4.
  template <typename T>
  T as() const;

 private:
  static constexpr std::uint32_t kInvalid = UINT32_MAX;

  YamlNode(const YamlTree& tree, std::string_view missing_key)
      : tree_(&tree), index_(kInvalid), missing_key_(missing_key) {}
  const YamlTree::Item& item() const { return tree_->items_[index_]; }
  [[noreturn]] void ThrowInvalid() const;
  void CheckValid() const {
    if (index_ == kInvalid) ThrowInvalid();
  }
  // The entry whose key is child `child` of the tree.
  static Entry EntryAt(const YamlTree& tree, std::uint32_t child);
  YamlNode Child(std::uint32_t position) const {
    return YamlNode(*tree_, tree_->children_[item().first + position]);
  }

  const YamlTree* tree_;
  std::uint32_t index_;
  // The key that found nothing, for an invalid node.
  std::string missing_key_;
};

struct YamlNode::Entry {
  YamlNode first;
  YamlNode second;
};

inline YamlNode::Entry YamlNode::EntryAt(const YamlTree& tree, std::uint32_t child) {
  return {YamlNode(tree, tree.children_[child]), YamlNode(tree, tree.children_[child + 1])};
}

inline YamlNode::Entry YamlNode::Iterator::operator*() const {
  return YamlNode::EntryAt(*tree_, first_ + 2 * entry_);
}

template <>
std::string YamlNode::as<std::string>() const;
template <>
bool YamlNode::as<bool>() const;
template <>
int YamlNode::as<int>() const;
template <>
long long YamlNode::as<long long>() const;
template <>
float YamlNode::as<float>() const;
template <>
double YamlNode::as<double>() const;
template <>
glm::vec3 YamlNode::as<glm::vec3>() const;
template <>
glm::vec4 YamlNode::as<glm::vec4>() const;
template <>
glm::mat4 YamlNode::as<glm::mat4>() const;
