// The scene loader's own tree against yaml-cpp's: for every document and every look-up the
// reader can make, the same answers, values, marks and exceptions.
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/scenemanager/yaml_deep_reader.h"
#include "scene/scenemanager/yaml_glm.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"

namespace {

std::string Try(const std::function<std::string()>& answer) {
  try {
    return answer();
  } catch (const YAML::InvalidNode& error) {
    return std::string("InvalidNode: ") + error.what();
  } catch (const YAML::BadSubscript& error) {
    return std::string("BadSubscript: ") + error.what();
  } catch (const YAML::BadConversion& error) {
    return std::string("BadConversion: ") + error.what();
  } catch (const std::exception& error) {
    return std::string("other: ") + error.what();
  }
}

template <typename V>
std::string Text(const V& value) {
  std::ostringstream text;
  for (int i = 0; i < V::length(); ++i) text << value[i] << ' ';
  return text.str();
}

// Everything the reader may ask of one node, as one line per question.
template <typename N>
std::string Describe(const N& node) {
  std::string out = node.IsDefined() ? "defined\n" : "undefined\n";
  out += "null " + Try([&] { return std::to_string(node.IsNull()); }) + "\n";
  out += "scalar " + Try([&] { return std::to_string(node.IsScalar()); }) + "\n";
  out += "sequence " + Try([&] { return std::to_string(node.IsSequence()); }) + "\n";
  out += "map " + Try([&] { return std::to_string(node.IsMap()); }) + "\n";
  out += "text " + Try([&] { return std::string(node.Scalar()); }) + "\n";
  out += "mark " + Try([&] {
           const YAML::Mark mark = node.Mark();
           return std::to_string(mark.line) + ":" + std::to_string(mark.column);
         }) + "\n";
  out += "size " + Try([&] { return std::to_string(node.size()); }) + "\n";
  out += "string " + Try([&] { return node.template as<std::string>(); }) + "\n";
  out += "bool " + Try([&] { return std::to_string(node.template as<bool>()); }) + "\n";
  out += "int " + Try([&] { return std::to_string(node.template as<int>()); }) + "\n";
  out += "long " + Try([&] { return std::to_string(node.template as<long long>()); }) + "\n";
  out += "float " + Try([&] { return std::to_string(node.template as<float>()); }) + "\n";
  out += "double " + Try([&] { return std::to_string(node.template as<double>()); }) + "\n";
  out += "vec3 " + Try([&] { return Text(node.template as<glm::vec3>()); }) + "\n";
  out += "vec4 " + Try([&] { return Text(node.template as<glm::vec4>()); }) + "\n";
  // The reader iterates maps only (a sequence's elements would be invalid entries).
  out += "keys " + Try([&] {
           std::string keys;
           if (!node.IsDefined() || !node.IsMap()) return keys;
           for (const auto& entry : node) keys += entry.first.template as<std::string>() + ",";
           return keys;
         }) + "\n";
  return out;
}

// A look-up: a key, or "#n" for the element at n.
template <typename N>
N Step(const N& node, const std::string& step) {
  if (!step.empty() && step[0] == '#') return node[static_cast<std::size_t>(std::stoul(step.substr(1)))];
  return node[step];
}

// Follows `path` from `root`, describing every node on the way (and a look-up that throws).
template <typename N>
std::string Walk(const N& root, const std::vector<std::string>& path) {
  std::string out = Describe(root);
  std::vector<N> nodes{root};
  for (const std::string& step : path) {
    std::string failure;
    try {
      nodes.push_back(Step(nodes.back(), step));
    } catch (const YAML::Exception& error) {
      return out + "[" + step + "] throws " + error.what() + "\n";
    }
    out += "[" + step + "]\n" + Describe(nodes.back());
  }
  return out;
}

YamlTree Tree(const std::string& text, std::vector<std::string_view> keys = {}) {
  std::istringstream input(text);
  return LoadYamlTree(input, 2 * text.size() + 64, std::move(keys));
}

struct Row {
  const char* text;
  std::vector<std::string> path;
};

const Row kRows[] = {
    {"a: 1\nb: [x, 'y', \"z\"]\n", {"b", "#1"}},
    {"a: 1\nb: [x, 'y', \"z\"]\n", {"b", "#3", "c"}},
    {"a: 1\n", {"missing", "deeper"}},
    {"a: 1\n", {"a", "b"}},
    {"a: 1\n", {"a", "#0"}},
    {"c: {d: ~, e: null, f: Null, g: NULL, h: '~', i: '', j: \"\", k: }\n", {"c", "d"}},
    {"c: {d: ~, e: null, f: Null, g: NULL, h: '~', i: '', j: \"\", k: }\n", {"c", "h"}},
    {"c: {d: ~, e: null, f: Null, g: NULL, h: '~', i: '', j: \"\", k: }\n", {"c", "i"}},
    {"c: {d: ~, e: null, f: Null, g: NULL, h: '~', i: '', j: \"\", k: }\n", {"c", "k"}},
    {"c: {d: ~, e: null}\n", {"c", "d", "x"}},
    {"same: 1\nsame: 2\n", {"same"}},
    {"base: &b {v: [1, 2.5, -3e2]}\nuse: *b\n", {"use", "v"}},
    {"base: &b {v: [1, 2.5, -3e2, 4]}\nuse: *b\n", {"use", "v", "#3"}},
    {"loop: &l [*l, 1]\n", {"loop", "#0", "#0", "#1"}},
    {"base: &b {x: 1}\nmerged: {<<: *b, y: 2}\n", {"merged", "<<", "x"}},
    {"base: &b {x: 1}\nmerged: {<<: *b, y: 2}\n", {"merged", "x"}},
    {"t: !!str 5\nu: !custom 7\nv: !!null ''\nw: !!int '9'\n", {"t"}},
    {"t: !!str 5\nu: !custom 7\nv: !!null ''\nw: !!int '9'\n", {"v"}},
    {"t: !!str 5\nu: !custom 7\nv: !!null ''\nw: !!int '9'\n", {"w"}},
    {"n: [+1, 0x10, 010, 1_000, .inf, -.Inf, .nan, 1e39, 0.1, 00, -0, '12', 1.]\n", {"n", "#1"}},
    {"n: [+1, 0x10, 010, 1_000, .inf, -.Inf, .nan, 1e39, 0.1, 00, -0, '12', 1.]\n", {"n", "#2"}},
    {"n: [+1, 0x10, 010, 1_000, .inf, -.Inf, .nan, 1e39, 0.1, 00, -0, '12', 1.]\n", {"n", "#3"}},
    {"n: [+1, 0x10, 010, 1_000, .inf, -.Inf, .nan, 1e39, 0.1, 00, -0, '12', 1.]\n", {"n", "#5"}},
    {"n: [+1, 0x10, 010, 1_000, .inf, -.Inf, .nan, 1e39, 0.1, 00, -0, '12', 1.]\n", {"n", "#7"}},
    {"n: [+1, 0x10, 010, 1_000, .inf, -.Inf, .nan, 1e39, 0.1, 00, -0, '12', 1.]\n", {"n", "#12"}},
    {"b: [yes, No, ON, off, y, N, TRUE, True, tRUE, 1, maybe]\n", {"b", "#0"}},
    {"b: [yes, No, ON, off, y, N, TRUE, True, tRUE, 1, maybe]\n", {"b", "#8"}},
    {"b: [yes, No, ON, off, y, N, TRUE, True, tRUE, 1, maybe]\n", {"b", "#10"}},
    {"? [a, b]\n: c\n~: d\n'': e\n5: f\n", {"#5"}},
    {"? [a, b]\n: c\n~: d\n'': e\n5: f\n", {"null"}},
    {"? [a, b]\n: c\n~: d\n'': e\n5: f\n", {""}},
    {"- 1\n- two\n- {three: 3}\n", {"#2", "three"}},
    {"- 1\n- two\n", {"x"}},
    {"plain scalar\n", {"x"}},
    {"plain scalar\n", {"#0"}},
    {"", {"Name"}},
    {"# only a comment\n", {"Name", "x"}},
    {"--- a\n--- b\n", {}},
    {"m: [1, 2, 3]\nv: [1, 2, 3, 4]\nx: [1, 2]\ny: [1, a, 3]\n", {"m"}},
    {"m: [1, 2, 3]\nv: [1, 2, 3, 4]\nx: [1, 2]\ny: [1, a, 3]\n", {"y"}},
    {"s: |\n  two\n  lines\nf: >\n  folded\n  text\n", {"s"}},
    {"q: \"esc\\taped \\u00e9\"\n", {"q"}},
};

TEST(YamlTreeTest, AnswersAsTheLibrarysTreeDoes) {
  for (const Row& row : kRows) {
    std::string path;
    for (const std::string& step : row.path) path += "[" + step + "]";
    SCOPED_TRACE(std::string(row.text) + " " + path);
    const YamlTree tree = Tree(row.text);
    EXPECT_EQ(Walk(tree.Root(), row.path), Walk(YAML::Load(row.text), row.path));
    // A node of the library's turned into a tree answers the same too.
    const YamlTree copied = ToYamlTree(YAML::Load(row.text));
    EXPECT_EQ(Walk(copied.Root(), row.path), Walk(YAML::Load(row.text), row.path));
  }
  // An alias is its anchor's node.
  const YamlTree aliased = Tree("base: &b {v: 1}\nuse: *b\nother: {v: 1}\n");
  EXPECT_TRUE(aliased.Root()["base"].is(aliased.Root()["use"]));
  EXPECT_FALSE(aliased.Root()["base"].is(aliased.Root()["other"]));
}

TEST(YamlTreeTest, TheDeepReadersTreeAnswersAsItsNodesDo) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    std::string expected;
    std::string actual;
    try {
      expected = Walk(LoadDeepYaml(row.text, 64), row.path);
    } catch (const std::runtime_error& error) {
      expected = error.what();
    }
    try {
      const YamlTree tree = LoadDeepYamlTree(row.text, 64, 1000, {});
      actual = Walk(tree.Root(), row.path);
    } catch (const std::runtime_error& error) {
      actual = error.what();
    }
    EXPECT_EQ(actual, expected);
  }
}

// Values under keys nobody looks up are not built, but anchors among them still serve aliases.
TEST(YamlTreeTest, SkipsTheValuesOfOtherTopLevelKeys) {
  const std::string text =
      "Junk: [1, 2, {deep: [3, 4]}, 5]\n"
      "Kept: &k {a: 1}\n"
      "Shared: {x: &s [7, 8], y: [9]}\n"
      "Name: n\n"
      "Name: second\n"
      "Use: {k: *k, s: *s}\n";
  const std::vector<std::string_view> keys = {"Name", "Use"};
  const YamlTree skipped = Tree(text, keys);
  const YamlTree full = Tree(text);
  EXPECT_LT(skipped.NodeCount(), full.NodeCount() - 8);
  const YAML::Node expected = YAML::Load(text);
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"Name"}, {"Use", "k", "a"}, {"Use", "s", "#1"}}) {
    // The document's own map lacks the skipped entries; what the kept keys hold is the same.
    const std::vector<std::string> rest(path.begin() + 1, path.end());
    EXPECT_EQ(Walk(skipped.Root()[path[0]], rest), Walk(expected[path[0]], rest));
  }
  EXPECT_FALSE(skipped.Root()["Junk"].IsDefined());
  EXPECT_FALSE(skipped.Root()["Shared"].IsDefined());
  const YamlTree deep = LoadDeepYamlTree(text, 64, 1000, keys);
  EXPECT_EQ(deep.Root()["Use"]["s"][1].as<int>(), 8);
  EXPECT_EQ(deep.Root()["Name"].as<std::string>(), "n");
  EXPECT_FALSE(deep.Root()["Junk"].IsDefined());
}

// Every node and alias counts against the budget, skipped ones too.
TEST(YamlTreeTest, RefusesTextPastItsNodeBudget) {
  // Seven nodes (the map, two keys, the list and its three elements) and an alias.
  for (const std::size_t budget : {std::size_t{8}, std::size_t{7}}) {
    std::istringstream input("a: &x [1, 2, 3]\nb: *x\n");
    if (budget == 8) {
      EXPECT_EQ(LoadYamlTree(input, budget, {}).NodeCount(), 7u);
    } else {
      EXPECT_THROW(LoadYamlTree(input, budget, {}), std::runtime_error);
    }
  }
  std::istringstream skipped("a: [1, 2, 3]\nb: 1\n");
  EXPECT_THROW(LoadYamlTree(skipped, 5, {"b"}), std::runtime_error);
  EXPECT_THROW(LoadDeepYamlTree("a: [1, 2, 3]\n", 8, 4, {}), std::runtime_error);
  EXPECT_NO_THROW(LoadDeepYamlTree("a: [1, 2, 3]\n", 8, 6, {}));
}

}  // namespace

namespace {

// ASCII text as UTF-16 (little-endian) with its byte-order mark.
std::string Utf16(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (char c : ascii) {
    text += c;
    text += '\0';
  }
  return text;
}

// Long flow values of ignored top-level keys are cut out before yaml-cpp parses the text; what
// is left reads as the same document to a reader of the kept keys, with the same marks.
TEST(YamlTreeTest, CutsLongIgnoredFlowValuesOnly) {
  const std::vector<std::string_view> keys = {"Name", "Hierarchy"};
  const std::string list = "[" + std::string(40, '0') + ",\n 1]";
  struct Case {
    const char* label;
    std::string text;
    bool cut;
  };
  const Case cases[] = {
      {"ignored flow list", "Name: n\nJunk: " + list + "  # note\nHierarchy: {a: 1}\n", true},
      {"ignored flow map", "Junk: {k: " + list + "}\nName: n\n", true},
      {"kept key", "Name: n\nHierarchy: " + list + "\n", false},
      {"anchored inside", "Junk: [&a 1, " + list + "]\nHierarchy: *a\n", false},
      {"anchored", "Junk: &a " + list + "\nHierarchy: *a\n", false},
      {"block value", "Junk:\n  - " + std::string(40, '0') + "\nName: n\n", false},
      {"short value", "Junk: [1, 2]\nName: n\n", false},
      {"flow root", "{Junk: " + list + ", Name: n}\n", false},
      {"invalid text", "Name: n\nJunk: " + list + "\nHierarchy: [\n", false},
      {"complex key", "? " + list + "\n: x\nName: n\n", false},
      // libyaml counts characters where the cut counts bytes.
      {"byte-order mark", "\xEF\xBB\xBFName: n\nJunk: " + list + "\nHierarchy: {a: 1}\n", true},
      {"letters of two to four bytes",
       "Name: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\nJunk: " + list + "\nHierarchy: {a: 1}\n", true},
      {"letters inside and after the value",
       "Name: n\nJunk: [\xC3\xA9, " + list + "]\nMore: [" + list + "] # \xC3\xA9\nHierarchy: {a: \xC3\xA9}\n",
       true},
      {"UTF-16", Utf16("Name: n\nJunk: " + list + "\nHierarchy: {a: 1}\n"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string cut = WithoutIgnoredValues(c.text, keys, 32);
    EXPECT_EQ(cut != c.text, c.cut) << cut;
    if (!c.cut) continue;
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), std::count(c.text.begin(), c.text.end(), '\n'));
    const YAML::Node expected = YAML::Load(c.text);
    const YamlTree tree = Tree(cut, keys);
    for (const char* key : {"Name", "Hierarchy"}) {
      EXPECT_EQ(Walk(tree.Root()[key], {"a"}), Walk(expected[key], {"a"}));
    }
  }
}

}  // namespace
