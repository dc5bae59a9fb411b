// The text of scene files: a large file opens whatever UTF-8 it holds, and every node of the text
// the writer makes takes a byte of it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "every_component_scene.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"
#include "scene_manager_fixture.h"

namespace {

class SceneFileTextTest : public SceneManagerFixture {};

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
  std::istringstream input(text);
  const YamlTree tree = LoadYamlTree(input, text.size(), {});
  EXPECT_LT(tree.NodeCount(), text.size() / 2);
}

}  // namespace
