/*
 * Checks LoadDeepYaml, a YAML loader that takes a nesting limit, against YAML::Load. On ordinary
 * texts it must build the same tree, with aliases shared and duplicate keys kept. It must refuse
 * broken syntax, unknown or self-referencing aliases, and nesting past its limit, each with a
 * std::runtime_error whose message starts with a fixed prefix. It must also read nesting deep
 * enough to make the library's own loader throw DeepRecursion.
 */
#include <gtest/gtest.h>

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <stdexcept>
#include <string>

#include "scene/scenemanager/yaml_deep_reader.h"

namespace {

// The tree as one line of text, keys in order, so that two trees compare by their content and
// not by the styles a loader records.
std::string FlowText(const YAML::Node& node) {
  // Map entries are printed in iteration order and styles are dropped, so the two loaders must
  // also agree on key order. Undefined nodes print "?".
  switch (node.Type()) {
    case YAML::NodeType::Null: return "~";
    case YAML::NodeType::Scalar: return "'" + node.Scalar() + "'";
    case YAML::NodeType::Sequence: {
      std::string text = "[";
      for (const YAML::Node& element : node) text += FlowText(element) + ",";
      return text + "]";
    }
    case YAML::NodeType::Map: {
      std::string text = "{";
      for (const auto& entry : node) {
        text += FlowText(entry.first) + ":" + FlowText(entry.second) + ",";
      }
      return text + "}";
    }
    case YAML::NodeType::Undefined: break;
  }
  return "?";
}

TEST(YamlDeepReaderTest, BuildsTheTreeTheLibrarysLoaderBuilds) {
  const char* const texts[] = {
      "a: 1\nb: [x, 'y', \"z\"]\nc: {d: ~, e: null, f: '~', g: ''}\nh:\n",
      "same: 1\nsame: 2\nother: {k: [1, [2, [3]]]}\n",
      "base: &b {v: [1, 2, 3]}\nuse: *b\nagain: *b\n",
      "- 1\n- two\n- {three: 3}\n",
      "plain scalar\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // 64 is well above the nesting of these texts, so the limit plays no part here.
    const YAML::Node deep = LoadDeepYaml(text, 64);
    EXPECT_EQ(FlowText(deep), FlowText(YAML::Load(text)));
  }
  // Nulls are null nodes, quoted ones are strings.
  const YAML::Node nulls = LoadDeepYaml("c: {d: ~, f: '~', g: ''}\n", 8)["c"];
  EXPECT_TRUE(nulls["d"].IsNull());
  EXPECT_TRUE(nulls["f"].IsScalar());
  EXPECT_EQ(nulls["g"].as<std::string>(), "");
  // An alias is the same node as its anchor.
  const YAML::Node aliased = LoadDeepYaml("base: &b {v: 1}\nuse: *b\n", 8);
  EXPECT_TRUE(aliased["base"].is(aliased["use"]));
  // Two keys of the same name both stay.
  EXPECT_EQ(LoadDeepYaml("same: 1\nsame: 2\n", 8).size(), 2u);
}

TEST(YamlDeepReaderTest, RefusesWhatCannotBeATree) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"a: [1, 2\n", "The scene file is not valid YAML"},
      {"a: &s [*s]\n", "The scene file's alias *s"},
      {"a: *nowhere\n", "The scene file's alias *nowhere"},
      {"a: [[[[[[1]]]]]]\n", "The scene file nests deeper than the YAML reader allows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      LoadDeepYaml(c.text, 4);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      // rfind(reason, 0) is 0 only when the message starts with the reason, so the text after that
      // prefix is not checked.
      EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
    }
  }
}

TEST(YamlDeepReaderTest, ReadsNestingFarPastTheLibrarysLoader) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "[";
  for (int i = 0; i < 20000; ++i) text += "]";
  EXPECT_THROW(YAML::Load(text), YAML::DeepRecursion);
  // 20000 nested sequences fit within a limit of 20001. The loop steps into the single element
  // until it reaches the innermost, empty sequence, which from the outermost takes 19999 steps.
  YAML::Node node = LoadDeepYaml(text, 20001);
  int depth = 0;
  while (node.IsSequence() && node.size() == 1) {
    node.reset(node[0]);
    ++depth;
  }
  EXPECT_EQ(depth, 19999);
}

}  // namespace
