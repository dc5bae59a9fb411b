// The text of scene files: a large file opens whatever UTF-8 it holds, every node of the text
// the writer makes takes a byte of it, every name the writer writes reads back at any depth, and
// a file that holds more than its one document map is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "every_component_scene.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"
#include "scene_file_text_fixture.h"

namespace {

using SceneFileTextTest = SceneFileTextFixture;

// Names with every kind of character that YAML escapes, long ones, and ones that need no escape,
// at the top, past the depth where children are written in flow style, and deeper still: each
// comes back as it was, and the text is strict YAML.
TEST_F(SceneFileTextTest, EveryNameReadsBackAtEveryDepthFromStrictYaml) {
  const std::vector<std::string> names = {
      "a\rb",                          // carriage return
      "a\x7f" "b",                     // DEL
      "c0 \x01\x1b[31m\x1f",         // C0 controls
      "nel \xC2\x85 c1 \xC2\x9B",      // NEL and another C1 control
      "ls \xE2\x80\xA8 ps \xE2\x80\xA9", // line and paragraph separators
      "nonchars \xEF\xBF\xBE \xEF\xBF\xBF",
      "line\nfeed and\ttab",
      "quote \" backslash \\ \r",
      std::string(1500, 'n'),           // a long key
      std::string(1100, 'e') + "\r",    // a long key with an escape
      "Caf\xC3\xA9 \xF0\x9F\x8C\xB3",     // needs no escape: kept byte for byte
      "- dash: colon, [flow] {map} #",
      "Same",
      "Same",                           // siblings of one name
  };
  for (const std::size_t depth : {std::size_t{1}, std::size_t{70}, std::size_t{300}}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Scene* scene = manager_->NewScene("Names");
    Chain(*scene, depth, names);
    const std::string path = PathOf("names" + std::to_string(depth) + ".yaml");
    ASSERT_TRUE(manager_->SaveScene("Names \r\xC2\x85", path, *scene)) << LoggedErrors();
    const std::string text = ReadText(path);
    EXPECT_EQ(StrictProblem(text), "");
    EXPECT_NE(text.find("Caf\xC3\xA9 \xF0\x9F\x8C\xB3"), std::string::npos);
    Scene* loaded = manager_->LoadScene(path);
    ASSERT_NE(loaded, nullptr) << LoggedErrors();
    EXPECT_EQ(loaded->GetName(), "Names \r\xC2\x85");
    EXPECT_EQ(NamesAt(*loaded, depth), names);
  }
}

// No YAML file holds bytes that are not UTF-8 as they are: such a name fails the save, which
// names the object and leaves the previous file.
TEST_F(SceneFileTextTest, NamesThatAreNotUtf8FailTheSaveBeforeAnythingIsWritten) {
  const struct {
    const char* label;
    std::string name;
    const char* shown;
  } cases[] = {
      {"stray byte", "bad\xFF", "bad\\xFF"},
      {"overlong", "slash\xC0\xAF", "slash\\xC0\\xAF"},
      {"surrogate", "half\xED\xA0\x80", "half\\xED\\xA0\\x80"},
      {"cut short", "euro\xE2\x82", "euro\\xE2\\x82"},
  };
  for (const std::size_t depth : {std::size_t{1}, std::size_t{70}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " at depth " + std::to_string(depth));
      const std::string path = WriteText("previous.yaml", "previous text");
      Scene* scene = manager_->NewScene("Bytes");
      Chain(*scene, depth, {"Fine", c.name});
      log_.clear();
      EXPECT_FALSE(manager_->SaveScene("Bytes", path, *scene));
      EXPECT_EQ(ReadText(path), "previous text");
      EXPECT_NE(LoggedErrors().find("The scene file cannot hold the name of the object \"" +
                                    std::string(c.shown) + "\": it is not UTF-8 text"),
                std::string::npos)
          << LoggedErrors();
    }
  }
}

// A key twice at the top, or a second document, would be dropped without a word: the file is
// refused with the key or the second document and its line, shallow or deep, and the
// current scene stays. Two children of one name are the format's own and read back.
TEST_F(SceneFileTextTest, TopLevelKeysTwiceAndSecondDocumentsAreRefused) {
  // A chain nested 300 objects deep.
  std::string deep = "{Components: {}}";
  for (int level = 0; level < 300; ++level) deep = "{Components: {}, Children: {L: " + deep + "}}";
  const std::string head = "Name: Text\nAnimation Length: 5\nAnimation FPS: 24\n";
  const struct {
    const char* label;
    std::string text;
    std::string message;  // before the line
    int line;
  } cases[] = {
      {"hierarchy twice",
       head + "Hierarchy:\n    A:\n        Components: {}\nHierarchy:\n    B: {Components: {}}\n",
       "The scene file holds the key \"Hierarchy\" twice at its top level (line ", 7},
      {"name twice", head + "Name: Other\nHierarchy: {}\n",
       "The scene file holds the key \"Name\" twice at its top level (line ", 4},
      {"a key nobody reads twice", head + "Notes: 1\nNotes: 2\nHierarchy: {}\n",
       "The scene file holds the key \"Notes\" twice at its top level (line ", 5},
      {"second document", head + "Hierarchy: {}\n---\nName: Second\n",
       "The scene file holds more than one document (the second starts on line ", 5},
      {"empty second document", head + "Hierarchy: {}\n...\n---\n",
       "The scene file holds more than one document (the second starts on line ", 6},
  };
  for (const bool deep_first : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (deep_first ? ", deep first line" : ", shallow"));
      // A first line nested deep, as yaml-cpp's own parser refused.
      const std::string text = (deep_first ? "Deep: " + deep + "\n" : "") + c.text;
      const std::string message = c.message + std::to_string(c.line + (deep_first ? 1 : 0)) + ")";
      Scene* current = manager_->NewScene("Current");
      log_.clear();
      EXPECT_EQ(manager_->LoadScene(WriteText("twice.yaml", text)), nullptr);
      EXPECT_EQ(manager_->GetScene(), current);
      EXPECT_NE(LoggedErrors().find(message), std::string::npos) << LoggedErrors();
    }
  }

  const std::string siblings =
      head + "Hierarchy:\n    Twin:\n        Components: {}\n    Twin:\n        Components: {}\n";
  Scene* loaded = manager_->LoadScene(WriteText("siblings.yaml", siblings));
  ASSERT_NE(loaded, nullptr) << LoggedErrors();
  EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().size(), 2u);
}

// Files of 4 MiB and more have their long ignored values cut out before they are parsed; the cut
// counts bytes, whatever UTF-8 comes before it: a byte-order mark, letters of several bytes.
TEST_F(SceneFileTextTest, LargeFilesOpenWhateverUtf8TheyHold) {
  std::string list = "[0";
  while (list.size() < (std::size_t{5} << 20)) list += ", 0";
  list += "]";
  struct Case {
    const char* label;
    const char* start;  // before the document
    const char* name;
  };
  const Case cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF", "Plain"},
      {"letters", "", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB3"},
      {"both", "\xEF\xBB\xBF", "\xC3\x9C" "ber"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteText(
        "large.yaml", std::string(c.start) + "Name: " + c.name +
                          "\nAnimation Length: 5\nAnimation FPS: 24\nNotes: " + list +
                          "\nHierarchy:\n    Gr\xC3\xBCn:\n        Components: {}\n");
    log_.clear();
    Scene* loaded = manager_->LoadScene(path);
    ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
    EXPECT_EQ(loaded->GetName(), c.name);
    ASSERT_EQ(loaded->GetSceneRoot()->GetChildren().size(), 1u);
    EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().front()->GetName(), "Gr\xC3\xBCn");
  }
}

// The reader takes no more nodes than twice the bytes of a file; the writer's text, with every
// kind of record in it (flow lists of short numbers are the densest), has fewer than its bytes.
TEST_F(SceneFileTextTest, EveryNodeTheWriterMakesTakesAByteOfTheText) {
  Scene* scene = manager_->NewScene("Dense");
  AddEveryComponentKind(*scene, curves_, EveryComponentDetail::kValuesFlagsAndCurves);
  const std::string path = PathOf("dense.yaml");
  ASSERT_TRUE(manager_->SaveScene("Dense", path, *scene));
  const std::string text = ReadText(path);
  const YamlTree tree = LoadYamlTree(text, 64, text.size(), {});
  EXPECT_LT(tree.NodeCount(), text.size() / 2);
}

}  // namespace
