/*
 * Tests ActionManager's keys: an action is found under its explicit key or, given none, under its
 * text, and is parented to the manager's parent. A taken or unknown key throws
 * std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QObject>

#include <memory>
#include <stdexcept>

#include "action_manager.h"

namespace {

TEST(ActionManager, KeysActionsByNameOrText) {
  QObject parent;
  ActionManager actions(&parent);
  QAction* cube = actions.CreateAction("Cube");
  // The text is "Mesh" and the key is "Import Mesh", so the key "Mesh" is still free for the next
  // line.
  QAction* import = actions.CreateAction("Mesh", "Import Mesh");
  QAction* mesh = actions.CreateAction("Mesh");
  EXPECT_EQ(actions["Cube"], cube);
  EXPECT_EQ(actions["Import Mesh"], import);
  EXPECT_EQ(actions["Mesh"], mesh);
  EXPECT_EQ(import->text(), QString("Mesh"));
  EXPECT_EQ(cube->parent(), &parent);
  EXPECT_TRUE(cube->objectName().isEmpty());
}

TEST(ActionManager, RefusesTakenAndUnknownKeys) {
  QObject parent;
  ActionManager actions(&parent);
  actions.CreateAction("Select");
  try {
    actions.CreateAction("Select");
    FAIL() << "a taken key was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Action already exists");
  }
  try {
    actions["Nope"];
    FAIL() << "an unknown key was found";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Action does not exist");
  }
  // An explicit key is refused when it is taken, whatever the text.
  EXPECT_THROW(actions.CreateAction("Other", "Select"), std::invalid_argument);
}

}  // namespace
