// The scene loader's own tree against yaml-cpp's: for every document and every look-up the
// reader can make, the same answers, values and exceptions. Places are compared with the
// library's only for trees made of its nodes: its parser puts a quoted or tagged scalar at its
// first mark, the reader's at its text, and a block scalar on the indicator's line, the reader's
// on its text's first line.
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// A walk's description without the places it names: "mark L:C" and "at line L, column C".
std::string Placeless(const std::string& walk) {
  std::string out;
  for (std::size_t at = 0; at < walk.size();) {
    const bool mark = walk.compare(at, 5, "mark ") == 0;
    const bool place = walk.compare(at, 8, "at line ") == 0;
    if (!mark && !place) {
      out += walk[at++];
      continue;
    }
    out += mark ? "mark" : "at";
    at += mark ? 5 : 8;
    while (at < walk.size() && std::string(":0123456789, column").find(walk[at]) != std::string::npos) {
      ++at;
    }
  }
  return out;
}

YamlTree Tree(const std::string& text, std::vector<std::string_view> keys = {}) {
  return LoadYamlTree(text, 64, 2 * text.size() + 64, std::move(keys));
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
    EXPECT_EQ(Placeless(Walk(tree.Root(), row.path)),
              Placeless(Walk(YAML::Load(row.text), row.path)));
    // A node of the library's turned into a tree answers the same too.
    const YamlTree copied = ToYamlTree(YAML::Load(row.text));
    EXPECT_EQ(Walk(copied.Root(), row.path), Walk(YAML::Load(row.text), row.path));
  }
  // An alias is its anchor's node.
  const YamlTree aliased = Tree("base: &b {v: 1}\nuse: *b\nother: {v: 1}\n");
  EXPECT_TRUE(aliased.Root()["base"].is(aliased.Root()["use"]));
  EXPECT_FALSE(aliased.Root()["base"].is(aliased.Root()["other"]));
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
    EXPECT_EQ(Placeless(Walk(skipped.Root()[path[0]], rest)),
              Placeless(Walk(expected[path[0]], rest)));
  }
  EXPECT_FALSE(skipped.Root()["Junk"].IsDefined());
  EXPECT_FALSE(skipped.Root()["Shared"].IsDefined());
}

// Every node and alias counts against the budget, skipped ones too.
TEST(YamlTreeTest, RefusesTextPastItsNodeBudget) {
  // Seven nodes (the map, two keys, the list and its three elements) and an alias.
  const std::string aliased = "a: &x [1, 2, 3]\nb: *x\n";
  EXPECT_EQ(LoadYamlTree(aliased, 8, 8, {}).NodeCount(), 7u);
  EXPECT_THROW(LoadYamlTree(aliased, 8, 7, {}), std::runtime_error);
  EXPECT_THROW(LoadYamlTree("a: [1, 2, 3]\nb: 1\n", 8, 5, {"b"}), std::runtime_error);
}

}  // namespace


namespace {

TEST(YamlTreeTest, RefusesWhatCannotBeATree) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"a: [1, 2\n", "The scene file is not valid YAML (line 2, column 1): "},
      {"a: *nowhere\n", "The scene file's alias *nowhere (line 1) names no anchor before it"},
      {"a: [[[[[[1]]]]]]\n", "The scene file nests deeper than the YAML reader allows (line 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      LoadYamlTree(c.text, 4, 1000, {});
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
    }
  }
}

// The parser keeps its levels on a stack of its own: nesting as deep as a scene's objects may
// costs no call depth.
TEST(YamlTreeTest, ReadsNestingAsDeepAsAScenesObjects) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "[";
  for (int i = 0; i < 20000; ++i) text += "]";
  const YamlTree tree = LoadYamlTree(text, 20000, 2 * text.size(), {});
  YamlNode node = tree.Root();
  int depth = 0;
  while (node.IsSequence() && node.size() == 1) {
    node = node[0];
    ++depth;
  }
  EXPECT_EQ(depth, 19999);
  EXPECT_THROW(LoadYamlTree(text, 19999, 2 * text.size(), {}), std::runtime_error);
}

}  // namespace
