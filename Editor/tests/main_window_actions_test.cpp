/*
 * Checks the main window's command registry against fixed tables: each action's attributes, the
 * exclusive mode group, the order of the main toolbar and the menu bar, and the coordinate-space
 * button. Actions are looked up by registry key and compared by pointer with what toolbars and
 * menus hold. The Describe overloads flatten a toolbar or a nested menu into one string, so each
 * layout is checked with one comparison. The space-button test alone shows the window and clicks,
 * then hides it again.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>
#include <memory>
#include <string>

#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "widgets/menu_tool_button.h"

namespace {

// One main window for the suite: the tests only read its actions, toolbar and menus.
class MainWindowActions : public MainWindowSuiteTest {
 protected:
  // Keys can differ from the action's text: the key "Import Mesh" names an action whose text is
  // "Mesh", and the key "Mesh" names the object-creation action.
  static QAction* Action(const char* key) { return window_->GetActions()[key]; }

  // "-" for a separator, the text for a plain action, "[label <text>]" for a label and
  // "[space button]" for the coordinate-space button.
  static QString Describe(QToolBar* toolbar, QAction* action) {
    if (action->isSeparator()) return "-";
    // Widgets placed on a toolbar are wrapped in a QWidgetAction; the widget itself comes from
    // widgetForAction, and its type picks the description.
    if (qobject_cast<QWidgetAction*>(action) != nullptr) {
      QWidget* widget = toolbar->widgetForAction(action);
      // No space is added after "label", so the label's own text carries the spaces: "[label
      // Manipulation Mode ]" in the toolbar test means the label reads " Manipulation Mode ".
      if (auto* label = qobject_cast<QLabel*>(widget)) return "[label" + label->text() + "]";
      if (qobject_cast<MenuToolButton*>(widget) != nullptr) return "[space button]";
      // Any other widget gives "[widget]", which makes the toolbar comparison fail visibly rather
      // than skip the entry.
      return "[widget]";
    }
    return action->text();
  }

  // A menu as "Title(entry, -, Sub(entry), ...)".
  static QString Describe(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) {
        entries << "-";
      } else if (action->menu() != nullptr) {
        entries << Describe(action->menu());
      } else {
        entries << action->text();
      }
    }
    return menu->title() + "(" + entries.join(", ") + ")";
  }

  // The window's own toolbar (each view has one of its own further down).
  static QToolBar* MainToolBar() {
    // FindDirectChildrenOnly skips the toolbars nested inside the views; if the window itself
    // holds none or more than one, null is returned and the callers' ASSERT_NE stops the test.
    const QList<QToolBar*> toolbars = window_->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    return toolbars.size() == 1 ? toolbars.front() : nullptr;
  }

  // findChild searches the whole widget tree below the window, not only its direct children.
  static QMenuBar* MenuBar() { return window_->findChild<QMenuBar*>(); }
};

// Every action's text, icon, shortcut, check state, tooltip, enabled state and whether it is
// also a window action (so that its shortcut works anywhere in the window).
TEST_F(MainWindowActions, EveryActionHasItsAttributes) {
  // A theme icon is checked by its name; an icon loaded from a file has no theme name to compare,
  // so its 16x16 rendering is compared with the resource's.
  enum IconKind { kNone, kTheme, kFile };
  struct Case {
    const char* key;
    const char* text;
    IconKind icon;
    const char* icon_name;  // theme name or resource file
    QKeySequence shortcut;
    bool checkable;
    bool checked;
    const char* tooltip;  // empty: none set (Qt then shows the text)
    bool window;
    bool enabled;
  };
  // An empty sequence, so those cases require that no shortcut is set at all.
  const QKeySequence none;
  const Case cases[] = {
      {"New Scene", "New Scene", kTheme, "picture_add", QKeySequence::New, false, false,
       "Create a new scene", true, true},
      {"Open Scene", "Open Scene", kTheme, "folder", QKeySequence::Open, false, false,
       "Open an existing scene", true, true},
      {"Save Scene", "Save Scene", kTheme, "diskette", QKeySequence::Save, false, false, "", true,
       true},
      {"Save Scene As", "Save Scene As", kTheme, "diskette", QKeySequence::SaveAs, false, false,
       "", true, true},
      {"Save Movie Frames", "Save Movie Frames", kTheme, "camera-video", none, false, false, "",
       true, true},
      {"Split-Screen", "Split-Screen", kNone, "", QKeySequence(Qt::Key_Space), true, false, "",
       true, true},
      {"Show Normals", "Show Normals", kNone, "", none, true, false, "", false, true},
      {"Show Grid", "Show Grid", kNone, "", none, true, true, "", false, true},
      {"Show Selection", "Show Selection", kNone, "", none, true, true, "", false, true},
      {"Material", "Material", kNone, "", none, false, false, "", false, true},
      {"Shader Program", "Shader Program", kNone, "", none, false, false, "", false, true},
      {"Import Mesh", "Mesh", kNone, "", none, false, false, "", false, true},
      {"Texture", "Texture", kNone, "", none, false, false, "", false, true},
      {"Filter Selected", "Filter Selected", kNone, "", none, false, false, "", false, false},
      {"Create Empty", "Create Empty", kFile, ":/images/icons/empty.png",
       QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N), false, false,
       "Create an empty SceneObject", true, true},
      {"Mesh", "Mesh", kFile, ":/images/icons/knot.png", none, false, false, "", false, true},
      {"Cube", "Cube", kFile, ":/images/icons/cube.png", none, false, false, "", false, true},
      {"Sphere", "Sphere", kFile, ":/images/icons/sphere.png", none, false, false, "", false,
       true},
      {"Plane", "Plane", kFile, ":/images/icons/plane.png", none, false, false, "", false, true},
      {"Cylinder", "Cylinder", kFile, ":/images/icons/cylinder.png", none, false, false, "",
       false, true},
      {"Cone", "Cone", kFile, ":/images/icons/cone.png", none, false, false, "", false, true},
      {"Surface of Revolution", "Surface of Revolution", kNone, "", none, false, false, "", false,
       true},
      {"Teapot", "Teapot", kFile, ":/images/icons/teapot.png", none, false, false, "", false,
       true},
      {"Point Light", "Point Light", kNone, "", none, false, false, "", false, true},
      {"Directional Light", "Directional Light", kNone, "", none, false, false, "", false, true},
      {"Create Particle System", "Create Particle System", kNone, "", none, false, false, "",
       false, true},
      {"Create Camera", "Create Camera", kNone, "", none, false, false, "", false, true},
      {"Create Sphere Collider", "Create Sphere Collider", kNone, "", none, false, false, "",
       false, true},
      {"Create Plane Collider", "Create Plane Collider", kNone, "", none, false, false, "", false,
       true},
      {"Select", "Select", kTheme, "cursor", QKeySequence(Qt::Key_Q), true, true,
       "Return to default mouse mode", true, true},
      {"Translate", "Translate", kTheme, "transform_move", QKeySequence(Qt::Key_W), true, false,
       "Translate the selected object", true, true},
      {"Rotate", "Rotate", kTheme, "transform_rotate", QKeySequence(Qt::Key_E), true, false,
       "Rotate the selected object", true, true},
      {"Scale", "Scale", kTheme, "transform_scale", QKeySequence(Qt::Key_R), true, false,
       "Scale the selected object", true, true},
      {"Local", "Local", kNone, "", none, false, false, "", false, true},
      {"World", "World", kNone, "", none, false, false, "", false, true},
  };
  // Read once before the loop; a case's window flag is checked as membership in this list.
  const QList<QAction*> window_actions = window_->actions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QAction* action = Action(c.key);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().toStdString(), c.text);
    EXPECT_EQ(action->parent(), window_);
    EXPECT_TRUE(action->objectName().isEmpty());
    switch (c.icon) {
      case kNone:
        EXPECT_TRUE(action->icon().isNull());
        break;
      case kTheme:
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_EQ(action->icon().name(), QString(c.icon_name));
        break;
      case kFile: {
        ASSERT_FALSE(action->icon().isNull());
        const QImage expected = QIcon(c.icon_name).pixmap(16, 16).toImage();
        // Without this check a missing resource would leave two null images, which could compare
        // equal and pass.
        ASSERT_FALSE(expected.isNull()) << "missing resource " << c.icon_name;
        EXPECT_EQ(action->icon().pixmap(16, 16).toImage(), expected);
        break;
      }
    }
    EXPECT_EQ(action->shortcut(), c.shortcut) << action->shortcut().toString().toStdString();
    EXPECT_EQ(action->isCheckable(), c.checkable);
    EXPECT_EQ(action->isChecked(), c.checked);
    // An action without a tooltip of its own shows its text.
    EXPECT_EQ(action->toolTip(), *c.tooltip != '\0' ? QString(c.tooltip) : action->text());
    EXPECT_EQ(window_actions.contains(action), c.window);
    EXPECT_EQ(action->isEnabled(), c.enabled);
  }
  // The "Mesh" key is the object-creation action, not the import entry with the same text.
  EXPECT_NE(Action("Mesh"), Action("Import Mesh"));
}

TEST_F(MainWindowActions, ModeActionsAreExclusive) {
  // The group is reached through "Select"; being exclusive, checking one mode unchecks the others,
  // and the table expects Select checked at the start.
  QActionGroup* group = Action("Select")->actionGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isExclusive());
  QStringList members;
  for (QAction* action : group->actions()) members << action->text();
  // The joined texts fix both the membership and the order in which the group lists its actions.
  EXPECT_EQ(members.join(',').toStdString(), "Select,Translate,Rotate,Scale");
  // Local has no action group, so "Local" and "World" are not made exclusive by one.
  EXPECT_EQ(Action("Local")->actionGroup(), nullptr);
}

TEST_F(MainWindowActions, ToolbarHoldsTheCommandsInOrder) {
  QToolBar* toolbar = MainToolBar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_FALSE(toolbar->isMovable());
  EXPECT_EQ(window_->toolBarArea(toolbar), Qt::TopToolBarArea);
  QStringList entries;
  for (QAction* action : toolbar->actions()) entries << Describe(toolbar, action);
  // The two separators in a row after the space button are both listed, so removing either one
  // changes the string.
  EXPECT_EQ(entries.join(", ").toStdString(),
            std::string("Open Scene, Save Scene, -, [label Manipulation Mode ], Select, Translate, "
                    "Rotate, Scale, [space button], -, -, Create Empty, Mesh, Cube, Sphere, "
                    "Cylinder, Plane, Cone, Teapot"));
  // The entries are the registry's own actions (the "Mesh" one makes objects).
  EXPECT_TRUE(toolbar->actions().contains(Action("Mesh")));
  // Equal texts could not tell the two "Mesh" actions apart, so membership is checked by pointer.
  EXPECT_FALSE(toolbar->actions().contains(Action("Import Mesh")));
}

// The space button shows the "Coordinate Space" menu, starts on "Local" and takes the face of
// whichever entry was chosen from its menu last.
TEST_F(MainWindowActions, SpaceButtonFollowsTheLastChoice) {
  QToolBar* toolbar = MainToolBar();
  ASSERT_NE(toolbar, nullptr);
  auto* button = toolbar->findChild<MenuToolButton*>();
  ASSERT_NE(button, nullptr);
  QMenu* menu = button->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title().toStdString(), "Coordinate Space");
  QStringList entries;
  for (QAction* action : menu->actions()) entries << action->text();
  EXPECT_EQ(entries.join(',').toStdString(), "Local,World");
  // Both the default action and the shown text start as Local.
  EXPECT_EQ(button->defaultAction(), Action("Local"));
  EXPECT_EQ(button->text().toStdString(), "Local");

  // Menus and mouse clicks need a shown, exposed window, unlike the read-only tests above.
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  // World, Local, World switches away from the start, back, and away again, so a button that
  // changed only once would fail.
  for (const char* choice : {"World", "Local", "World"}) {
    SCOPED_TRACE(choice);
    QAction* chosen = Action(choice);
    // The button's menu runs its own loop; the click into it comes from a timer that waits
    // for the menu to show.
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    // The menu is the connection's context object; the slot does nothing until the menu is
    // visible, then stops the timer before clicking so it clicks only once, and closes the menu if
    // the click left it open so the menu's loop can return.
    QObject::connect(&poll, &QTimer::timeout, menu, [&] {
      if (!menu->isVisible()) return;
      poll.stop();
      clicked = true;
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                        menu->actionGeometry(chosen).center());
      if (menu->isVisible()) menu->close();
    });
    poll.start();
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits in 50 ms steps, up to 5000 ms or 100 waits, for the timer's click to have happened.
    for (int waited = 0; !clicked && waited < 5000; waited += 50) QTest::qWait(50);
    poll.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(button->defaultAction(), chosen);
    EXPECT_EQ(button->text().toStdString(), choice);
  }
  window_->hide();
}

TEST_F(MainWindowActions, MenusHoldTheCommandsInOrder) {
  QMenuBar* bar = MenuBar();
  ASSERT_NE(bar, nullptr);
  QStringList menus;
  for (QAction* action : bar->actions()) {
    // Every entry of the menu bar must open a menu; the message names the one that does not.
    ASSERT_NE(action->menu(), nullptr) << action->text().toStdString();
    menus << Describe(action->menu());
  }
  const QStringList expected = {
      "File(New Scene, Open Scene, -, Save Scene, Save Scene As, -, Save Movie Frames)",
      "View(Split-Screen, Show Grid, Show Normals, Show Selection)",
      "Assets(Create(Material, Shader Program), Import(Mesh, Texture), "
      "Mesh Processing(Filter Selected))",
      "SceneObject(Create Empty, Create 3D Object(Mesh, Cube, Sphere, Plane, Cylinder, Cone, "
      "Teapot, Surface of Revolution), Create Light Source(Point Light, Directional Light), "
      "Create Camera, Create Particle System, Create Collider(Create Sphere Collider, "
      "Create Plane Collider))",
  };
  // Comparing the lists checks the number of menus and their order as well as each one's entries.
  EXPECT_EQ(menus, expected);
}

// The entries are the registry's actions themselves (so one enabled state and one handler), every
// menu shows tooltips, and the mode and space actions are on the toolbar only.
TEST_F(MainWindowActions, MenuEntriesAreTheRegistryActions) {
  QMenuBar* bar = MenuBar();
  ASSERT_NE(bar, nullptr);
  QList<QAction*> in_menus;
  // std::function lets the lambda call itself for submenus; only leaf actions go into in_menus,
  // neither separators nor the actions that open submenus.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    SCOPED_TRACE(menu->title().toStdString());
    EXPECT_TRUE(menu->toolTipsVisible());
    for (QAction* action : menu->actions()) {
      if (action->menu() != nullptr) {
        walk(action->menu());
      } else if (!action->isSeparator()) {
        in_menus << action;
      }
    }
  };
  for (QAction* action : bar->actions()) walk(action->menu());

  // Follows a slash-separated path of texts down the menus; at each level the last action with a
  // matching text wins, since the inner loop does not stop at the first. A missing part gives
  // null, and a part that is not last but has no menu leaves the next part to be looked up in the
  // same level.
  auto find = [&](const QString& path) -> QAction* {
    QStringList parts = path.split('/');
    QList<QAction*> level = bar->actions();
    QAction* found = nullptr;
    for (const QString& part : parts) {
      found = nullptr;
      for (QAction* action : level) {
        if (action->text() == part) found = action;
      }
      if (found == nullptr) return nullptr;
      if (found->menu() != nullptr) level = found->menu()->actions();
    }
    return found;
  };
  struct Entry {
    const char* path;
    const char* key;
  };
  const Entry entries[] = {
      {"Assets/Import/Mesh", "Import Mesh"},
      {"Assets/Mesh Processing/Filter Selected", "Filter Selected"},
      {"SceneObject/Create 3D Object/Mesh", "Mesh"},
      {"SceneObject/Create Empty", "Create Empty"},
      {"View/Split-Screen", "Split-Screen"},
      {"File/Save Movie Frames", "Save Movie Frames"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.path);
    // Pointer equality shows the menu holds the registry's action itself, not another action with
    // the same text.
    EXPECT_EQ(find(e.path), Action(e.key));
  }
  // The mode and coordinate-space actions must appear in no menu at any depth.
  for (const char* key : {"Select", "Translate", "Rotate", "Scale", "Local", "World"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(in_menus.contains(Action(key)));
  }
}

}  // namespace
