// The log of one scene load: repeated lines are collapsed, and a file that makes the load log
// without end is refused while the current scene stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene_manager_fixture.h"

namespace {

class SceneLoadLogTest : public SceneManagerFixture {
 protected:
  std::size_t Count(const std::string& line, Priority priority) const {
    return static_cast<std::size_t>(std::count(log_.begin(), log_.end(), LogLine{line, priority}));
  }

  // `objects` objects that share, by alias, one "Components" map of `keys` unknown keys.
  static std::string AliasedUnknownComponents(int objects, int keys) {
    std::string text = "Name: Aliased\nAnimation Length: 1\nAnimation FPS: 1\nHierarchy:\n";
    for (int i = 0; i < objects; ++i) {
      text += "    O" + std::to_string(i) + ":\n        Components: ";
      if (i > 0) {
        text += "*c\n";
        continue;
      }
      text += "&c {";
      for (int k = 0; k < keys; ++k) text += (k > 0 ? ", K" : "K") + std::to_string(k) + ": {}";
      text += "}\n";
    }
    return text;
  }
};

TEST_F(SceneLoadLogTest, RepeatedLinesAreWrittenThreeTimesThenCounted) {
  Scene* loaded =
      manager_->LoadScene(WriteText("repeats.yaml", AliasedUnknownComponents(100, 1)));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Count("Unsupported component type \"K0\"", Priority::Info), 3u);
  EXPECT_EQ(Count("Unsupported component type \"K0\" ... and 97 more like it", Priority::Info), 1u);
  EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().size(), 100u);
  // After the load every line is written again.
  log_.clear();
  manager_->LoadScene(WriteText("again.yaml", AliasedUnknownComponents(4, 1)));
  EXPECT_EQ(Count("Unsupported component type \"K0\"", Priority::Info), 3u);
  EXPECT_EQ(Count("Unsupported component type \"K0\" ... and 1 more like it", Priority::Info), 1u);
}

// 1,001 objects times 1,000 unknown keys ask for 1,001,000 lines.
TEST_F(SceneLoadLogTest, ALoadThatLogsPastTheCapFailsAndTheSceneStays) {
  Scene* current = manager_->NewScene("Current");
  const std::string path = WriteText("flood.yaml", AliasedUnknownComponents(1001, 1000));
  log_.clear();
  EXPECT_EQ(manager_->LoadScene(path), nullptr);
  EXPECT_EQ(manager_->GetScene(), current);
  EXPECT_EQ(Count("Could not load scene \"" + path + "\"", Priority::Error), 1u);
  EXPECT_EQ(Count("    Too many log lines: one scene load may write at most 1,000,000",
                  Priority::Info),
            1u);
  // Each key's line three times and once more with its count, then the failure.
  EXPECT_EQ(Count("Unsupported component type \"K7\"", Priority::Info), 3u);
  EXPECT_LT(log_.size(), 4100u);
  EXPECT_EQ(log_.back().first.rfind("    Too many log lines", 0), 0u);
}

}  // namespace
