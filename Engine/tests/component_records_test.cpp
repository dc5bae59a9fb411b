#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "every_component_scene.h"
#include "scene/scene.h"
#include "scene_manager_fixture.h"

namespace {

// The saved form of every component kind is fixed by a file kept beside the tests: a scene
// holding each kind with values, flags and curves off their defaults must be written exactly
// as that file has it, and the file read back must be written again unchanged.
class ComponentRecordsTest : public SceneManagerFixture {
 protected:
  static std::string GoldenPath() {
    return std::string(VORLA_TEST_DATA_DIR) + "/every_component.yaml";
  }

  // The "Hierarchy" section of a scene file: from its key to the next top-level key or the end.
  static std::string HierarchyOf(const std::string& text) {
    const std::string key = "\nHierarchy:";
    const std::size_t begin = text.find(key);
    if (begin == std::string::npos) return std::string();
    std::size_t end = begin + key.size();
    while (true) {
      end = text.find('\n', end);
      if (end == std::string::npos || end + 1 >= text.size()) return text.substr(begin + 1);
      const char next = text[end + 1];
      if (next != ' ' && next != '\n') return text.substr(begin + 1, end - begin);
      ++end;
    }
  }

  // A scene with one object per component kind; every value kind, both flags and every curve
  // form appear at least once.
  Scene* BuildScene() {
    Scene* scene = manager_->NewScene("Every Component");
    AddEveryComponentKind(*scene, curves_, EveryComponentDetail::kValuesFlagsAndCurves);
    return scene;
  }
};

TEST_F(ComponentRecordsTest, EveryComponentKindIsWrittenAsTheKeptFile) {
  const std::string golden = ReadText(GoldenPath());
  ASSERT_FALSE(HierarchyOf(golden).empty()) << GoldenPath();

  Scene* scene = BuildScene();
  const std::string path = PathOf("every_component.yaml");
  ASSERT_TRUE(manager_->SaveScene(scene->GetName(), path, *scene));
  EXPECT_EQ(HierarchyOf(ReadText(path)), HierarchyOf(golden));
}

TEST_F(ComponentRecordsTest, TheKeptFileReadsBackToTheSameText) {
  const std::string golden = ReadText(GoldenPath());
  Scene* loaded = manager_->LoadScene(GoldenPath());
  ASSERT_NE(loaded, nullptr);
  const std::string path = PathOf("again.yaml");
  ASSERT_TRUE(manager_->SaveScene(loaded->GetName(), path, *loaded));
  EXPECT_EQ(HierarchyOf(ReadText(path)), HierarchyOf(golden));
  ASSERT_FALSE(HierarchyOf(golden).empty());
}

}  // namespace
