#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include "widgets/menu_tool_button.h"

namespace {

TEST(MenuToolButtonTest, LastChosenActionBecomesTheFace) {
  MenuToolButton button;
  EXPECT_EQ(button.popupMode(), QToolButton::InstantPopup);
  QMenu menu;
  QPixmap red(8, 8);
  red.fill(Qt::red);
  QAction* perspective = menu.addAction("Perspective");
  QAction* top = menu.addAction(QIcon(red), "Top");
  top->setToolTip("Top view");
  button.setMenu(&menu);

  perspective->trigger();  // an action of the menu chosen elsewhere is not the button's
  EXPECT_EQ(button.defaultAction(), nullptr);
  emit button.triggered(top);  // the button reports what was chosen from its menu
  EXPECT_EQ(button.defaultAction(), top);
  EXPECT_EQ(button.text(), "Top");
  EXPECT_EQ(button.toolTip(), "Top view");
  EXPECT_EQ(button.icon().cacheKey(), top->icon().cacheKey());
  emit button.triggered(perspective);
  EXPECT_EQ(button.defaultAction(), perspective);
  EXPECT_EQ(button.text(), "Perspective");
}

}  // namespace
