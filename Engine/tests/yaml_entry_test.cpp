// YamlEntry's look-ups against node[key] of the YAML library, node by node and key by key: the
// same node found (or none), and the same error thrown.

#include "scene/scenemanager/yaml_entry.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>
#include <typeinfo>

namespace {

// What a look-up gave: the node found, if any, or the exception's type and text.
struct Outcome {
  // Empty when nothing was found or an exception was thrown.
  std::optional<YAML::Node> node;
  std::string error;
};

template <typename Lookup>
Outcome LookUp(Lookup lookup) {
  Outcome outcome;
  try {
    outcome.node = lookup();
  } catch (const std::exception& error) {
    // typeid on a reference to a polymorphic exception names its dynamic type, so two exceptions
    // of different classes with the same text still differ. The spelling of the name depends on
    // the compiler, but both sides pass through this one function.
    outcome.error = std::string(typeid(error).name()) + ": " + error.what();
  }
  return outcome;
}

// Indexing a const node does not add the key, so the probe leaves the document unchanged. A result
// that is not defined counts as not found.
Outcome ByLibrary(const YAML::Node& node, const std::string& key) {
  return LookUp([&]() -> std::optional<YAML::Node> {
    const YAML::Node found = node[key];
    if (!found.IsDefined()) return std::nullopt;
    return found;
  });
}

void ExpectSame(const Outcome& expected, const Outcome& actual, const std::string& what) {
  EXPECT_EQ(expected.error, actual.error) << what;
  ASSERT_EQ(expected.node.has_value(), actual.node.has_value()) << what;
  if (expected.node) {
    // is() checks for the very same node, not one with equal content, so among duplicate keys the
    // look-up must pick the entry the library picks.
    EXPECT_TRUE(expected.node->is(*actual.node)) << what;
  }
}

// Every node is tried with every key. The map holds a repeated Value, a sequence key, a null key,
// an empty key and a numeric key. The other nodes are a null node, a scalar, a sequence, an
// undefined node from a missing key, a default-constructed node and the whole document. Find,
// Index(...).Find and FindAlone must each match node[key] in both result and exception.
TEST(YamlEntryTest, FindsWhatIndexingFinds) {
  const YAML::Node document = YAML::Load(
      "map: {Value: 1, Hidden: true, Value: 2, [1, 2]: list, ~: null key, '': empty, 3: three}\n"
      "one: {Value: [1, 2, 3]}\n"
      "empty: {}\n"
      "none: ~\n"
      "scalar: text\n"
      "seq: [a, b]\n");
  const YAML::Node nodes[] = {document["map"],   document["one"], document["empty"],
                              document["none"],  document["scalar"], document["seq"],
                              document["missing"], YAML::Node(),   document};
  const char* const keys[] = {"Value", "Hidden", "Locked", "", "~", "3", "0", "map", "one"};
  for (std::size_t n = 0; n < std::size(nodes); ++n) {
    const YAML::Node& node = nodes[n];
    for (const char* key : keys) {
      const std::string what = "node " + std::to_string(n) + ", key \"" + key + "\"";
      const Outcome expected = ByLibrary(node, key);
      ExpectSame(expected, LookUp([&] { return YamlEntry::Find(node, key); }), "Find, " + what);
      ExpectSame(expected, LookUp([&] { return YamlEntry::Index(node).Find(key); }),
                 "Index, " + what);
      bool others = false;
      ExpectSame(expected, LookUp([&] { return YamlEntry::FindAlone(node, key, others); }),
                 "FindAlone, " + what);
    }
  }
}

// others is set whenever the node holds anything besides a single Value entry: another key, a
// second Value, or a node that is not a map at all, such as null or a sequence. An empty map gives
// neither a value nor others.
TEST(YamlEntryTest, TellsWhetherTheKeyIsAlone) {
  const struct {
    const char* text;
    bool found;
    bool others;
  } cases[] = {
      {"{Value: 1}", true, false},
      {"{}", false, false},
      {"{Value: 1, Hidden: true}", true, true},
      {"{Hidden: true, Value: 1}", true, true},
      {"{Value: 1, Value: 2}", true, true},
      {"{Curve: {}}", false, true},
      {"~", false, true},
      {"[Value]", false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    // others starts opposite to the expected value, so each row checks that FindAlone actually
    // wrote it.
    bool others = !row.others;
    const std::optional<YAML::Node> value =
        YamlEntry::FindAlone(YAML::Load(row.text), "Value", others);
    EXPECT_EQ(value.has_value(), row.found);
    EXPECT_EQ(others, row.others);
  }
  bool others = false;
  // On a scalar, FindAlone throws BadSubscript.
  EXPECT_THROW(YamlEntry::FindAlone(YAML::Load("text"), "Value", others), YAML::BadSubscript);
}

}  // namespace
