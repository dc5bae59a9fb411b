// The top level of a scene file as the loader judges it, on both of its reading paths: keys that
// no reader knows are named in one warning and ignored, and a file that is no scene, or a value
// of the wrong kind, is refused in the scene's own words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_manager_fixture.h"

namespace {

const char kHead[] = "Name: Top\nAnimation Length: 5\nAnimation FPS: 24\n";

class SceneFileTopLevelTest : public SceneManagerFixture {
 protected:
  // A hierarchy for one line: one object "A", or a chain of 300 objects nested in flow style,
  // as deep as the writer writes them.
  static std::string Hierarchy(bool deep) {
    if (!deep) return "{A: {Components: {}}}";
    std::string chain = "{Components: {}}";
    for (int level = 0; level < 300; ++level) chain = "{Components: {}, Children: {L: " + chain + "}}";
    return "{A: " + chain + "}";
  }

  std::vector<LogLine> Warnings() const {
    std::vector<LogLine> warnings;
    for (const LogLine& line : log_) {
      if (line.second == Priority::Warning) warnings.push_back(line);
    }
    return warnings;
  }

  std::string Logged() const {
    std::string all;
    for (const LogLine& line : log_) all += line.first + "\n";
    return all;
  }
};

// A key that no reader looks up stays ignored and the load goes on, but one warning names it
// with its line: a misspelt "Hierarchy" no longer opens as an empty scene without a word. Many
// such keys make one warning too, which names the first five and counts the rest.
TEST_F(SceneFileTopLevelTest, UnknownKeysAreNamedInOneWarningAndIgnored) {
  const std::string prefix =
      "The scene file's top level holds a key that the reader does not know, which is ignored: ";
  struct Case {
    const char* label;
    std::string before;  // between the head and the hierarchy
    const char* hierarchy_key;
    std::string after;  // after the hierarchy
    std::size_t objects;  // top-level objects of the loaded scene
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      {"known keys only", "", "Hierarchy", "", 1, ""},
      {"misspelt hierarchy", "", "Hierarchyy", "", 0, prefix + "\"Hierarchyy\" (line 4)"},
      {"stray key after the hierarchy", "", "Hierarchy", "Notes: by hand\n", 1,
       prefix + "\"Notes\" (line 5)"},
      {"stray line after the hierarchy", "", "Hierarchy", "stray\n", 1, ""},
      {"seven keys", "a: 1\nb: 2\nc: 3\nd: 4\ne: 5\nf: 6\n", "Hierarchy", "g: [7]\n", 1,
       "The scene file's top level holds 7 keys that the reader does not know, which are "
       "ignored: \"a\" (line 4), \"b\" (line 5), \"c\" (line 6), \"d\" (line 7), \"e\" (line 8) "
       "and 2 more"},
  };
  for (const bool deep : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (deep ? ", deep" : ", shallow"));
      const std::string text = kHead + c.before + c.hierarchy_key + ": " + Hierarchy(deep) +
                               "\n" + c.after;
      log_.clear();
      Scene* loaded = manager_->LoadScene(WriteText("keys.yaml", text));
      // A line without a colon after a block map is no YAML at all, at every depth.
      if (c.after == "stray\n") {
        EXPECT_EQ(loaded, nullptr);
        EXPECT_NE(Logged().find("The scene file is not valid YAML (line 5, column 1): "),
                  std::string::npos)
            << Logged();
        continue;
      }
      ASSERT_NE(loaded, nullptr) << Logged();
      EXPECT_EQ(loaded->GetName(), "Top");
      EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().size(), c.objects);
      const std::vector<LogLine> warnings = Warnings();
      if (c.warning.empty()) {
        EXPECT_TRUE(warnings.empty()) << Logged();
      } else {
        ASSERT_EQ(warnings.size(), 1u) << Logged();
        EXPECT_EQ(warnings[0].first, c.warning);
      }
    }
  }
}

// Files that are no scene, and scenes with a value of the wrong kind, fail with the headline and
// a reason in the scene's words; the current scene stays.
TEST_F(SceneFileTopLevelTest, FilesThatAreNoScenesSaySoInTheScenesWords) {
  std::ifstream png_file("assets/checkers.png", std::ios::binary);
  std::stringstream png;
  png << png_file.rdbuf();
  ASSERT_GT(png.str().size(), 16u);
  const std::string no_map = "\" is not a scene file: its top level is not a map";
  struct Case {
    const char* label;
    std::string text;
    std::string reason;  // after the quoted path when it starts with '"', else whole
    bool deep;  // also with a hierarchy nested 300 objects deep
  };
  const Case cases[] = {
      {"mesh file", "# a triangle\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", no_map, false},
      {"image", png.str(), "\" is not a scene file: it is not text (a zero byte on line 3)", false},
      {"empty file", "", "\" is not a scene file: it is empty", false},
      {"list", "- Name\n- Demo\n", no_map, false},
      {"list nested 300 objects deep", "- " + Hierarchy(true) + "\n", no_map, false},
      {"no name", "Animation Length: 5\nAnimation FPS: 24\nHierarchy: HIERARCHY\n",
       "\" is not a scene file: its top level has no \"Name\"", true},
      {"no frame rate", "Name: A\nAnimation Length: 5\nHierarchy: HIERARCHY\n",
       "\" is not a scene file: its top level has no \"Animation FPS\"", true},
      {"frame rate not a number", "Name: A\nAnimation Length: 5\nAnimation FPS: abc\n"
       "Hierarchy: HIERARCHY\n", "\"Animation FPS\" on line 3 is not a whole number", true},
      {"length a list", "Name: A\nAnimation Length: [5]\nAnimation FPS: 24\n"
       "Hierarchy: HIERARCHY\n", "\"Animation Length\" on line 2 is not a whole number", true},
      {"name a map", "Name: {a: b}\nAnimation Length: 5\nAnimation FPS: 24\n"
       "Hierarchy: HIERARCHY\n", "\"Name\" on line 1 is not a text", true},
      {"translation of two numbers",
       std::string(kHead) + "Hierarchy:\n    B:\n        Components:\n            Transform:\n"
       "                Translation: {Value: [1, 2]}\n    C: HIERARCHY\n",
       "\"Value\" on line 8 is not a list of 3 numbers", true},
      {"translation of a word",
       std::string(kHead) + "Hierarchy:\n    B:\n        Components:\n            Transform:\n"
       "                Translation: {Value: [1, up, 3]}\n    C: HIERARCHY\n",
       "\"Value\" on line 8 holds an element that is not a number", true},
  };
  Scene* current = manager_->NewScene("Current");
  for (const Case& c : cases) {
    for (const bool deep : {false, true}) {
      if (deep && !c.deep) continue;
      SCOPED_TRACE(std::string(c.label) + (deep ? ", deep" : ", shallow"));
      std::string text = c.text;
      const std::size_t at = text.find("HIERARCHY");
      if (at != std::string::npos) text.replace(at, 9, Hierarchy(deep));
      const std::string path = WriteText("not_a_scene.yaml", text);
      log_.clear();
      EXPECT_EQ(manager_->LoadScene(path), nullptr);
      EXPECT_EQ(manager_->GetScene(), current);
      ASSERT_EQ(log_.size(), 2u) << Logged();
      EXPECT_EQ(log_[0], LogLine("Could not load scene \"" + path + "\"", Priority::Error));
      const std::string reason = c.reason[0] == '"' && c.reason.rfind("\" is not", 0) == 0
                                     ? "\"" + path + c.reason
                                     : c.reason;
      EXPECT_EQ(log_[1], LogLine("    " + reason, Priority::Info));
    }
  }
}

}  // namespace
