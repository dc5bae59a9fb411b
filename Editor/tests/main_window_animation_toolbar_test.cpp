// The animation panel's toolbar in the real window: choosing a curve type changes the text of
// its button, but neither the button's width nor the place of any command beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFont>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

#include "animation/animation_widget.h"
#include "main_window_fixture.h"
#include "hierarchy/hierarchy_view.h"
#include "mainwindow/main_window.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widgets/menu_tool_button.h"

namespace {

class MainWindowAnimationToolbar : public MainWindowSuiteTest {
 protected:
  static void SetUpTestSuite() {
    MainWindowSuiteTest::SetUpTestSuite();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }

  void SetUp() override {
    window_->NewScene();
    window_->findChild<QDockWidget*>("animatorDock")->raise();
    panel_ = &window_->GetAnimationWidget();
    toolbar_ = panel_->findChild<QToolBar*>();
    ASSERT_NE(toolbar_, nullptr);
    button_ = panel_->findChild<MenuToolButton*>();
    ASSERT_NE(button_, nullptr);
    Settle();
  }

  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  // Every command of the toolbar by its text, with its place.
  std::map<std::string, QRect> Places() const {
    std::map<std::string, QRect> places;
    places["curve type"] = button_->geometry();
    for (QAction* action : toolbar_->actions()) {
      QWidget* widget = toolbar_->widgetForAction(action);
      if (widget == nullptr || widget == button_ || action->text().isEmpty()) continue;
      places[action->text().toStdString()] = widget->geometry();
    }
    return places;
  }

  // Presses the button, which opens its menu, and clicks the entry of that text in it.
  void Choose(const QString& text) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    bool chosen = false;
    QObject::connect(timer, &QTimer::timeout, [timer, text, &chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || !menu->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      for (QAction* action : menu->actions()) {
        if (action->text() == text) {
          chosen = true;
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
          return;
        }
      }
      menu->close();
    });
    timer->start();
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_TRUE(chosen) << text.toStdString();
    Settle();
  }

  AnimationWidget* panel_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  MenuToolButton* button_ = nullptr;
};

TEST_F(MainWindowAnimationToolbar, TheCurveTypeButtonKeepsOneWidthAndNothingMoves) {
  ASSERT_EQ(button_->text(), QString("Linear"));
  const std::map<std::string, QRect> places = Places();
  for (const char* command : {"Wrap Curve", "Loop", "Keyframe", "Set Length", "Set FPS"}) {
    ASSERT_EQ(places.count(command), 1u) << command;
  }
  // Wide enough for the widest text.
  const int widest = button_->fontMetrics().horizontalAdvance("Catmull-Rom Spline");
  EXPECT_GE(button_->width(), widest);

  for (const char* type : {"Bezier Spline", "Catmull-Rom Spline", "B-Spline", "Linear",
                           "Catmull-Rom Spline"}) {
    SCOPED_TRACE(type);
    Choose(type);
    EXPECT_EQ(button_->text(), QString(type));
    EXPECT_EQ(Places(), places);
  }
}

// The same holds when the curve type comes from the property selected in the tree.
TEST_F(MainWindowAnimationToolbar, SelectingACurveOfAnotherTypeMovesNothing) {
  Choose("Linear");
  const std::map<std::string, QRect> places = Places();
  auto* tree = panel_->findChild<QTreeWidget*>("properties_view");
  ASSERT_NE(tree, nullptr);
  SceneObject* sphere = nullptr;
  for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
    if (child->GetName() == "Sphere") sphere = child;
  }
  ASSERT_NE(sphere, nullptr);
  window_->GetHierarchy().SelectObject(*sphere);
  Settle();
  ASSERT_GT(tree->topLevelItemCount(), 0);
  // The row's curves become Catmull-Rom splines; with nothing selected the button goes back to
  // "Linear", and selecting the row again shows its curves' type.
  tree->setCurrentItem(tree->topLevelItem(0));
  Choose("Catmull-Rom Spline");
  tree->clearSelection();
  Choose("Linear");
  ASSERT_EQ(Places(), places);
  tree->setCurrentItem(tree->topLevelItem(0));
  Settle();
  EXPECT_EQ(button_->text(), QString("Catmull-Rom Spline"));
  EXPECT_EQ(Places(), places);
}

// A larger font widens the button to its new widest text, and it keeps that width.
TEST_F(MainWindowAnimationToolbar, ANewFontRefitsTheButton) {
  const int before = button_->width();
  QFont large = button_->font();
  large.setPointSizeF(large.pointSizeF() * 2);
  button_->setFont(large);
  Settle();
  EXPECT_GT(button_->width(), before);
  EXPECT_GE(button_->width(), button_->fontMetrics().horizontalAdvance("Catmull-Rom Spline"));
  const std::map<std::string, QRect> places = Places();
  Choose("Bezier Spline");
  EXPECT_EQ(Places(), places);
  Choose("Linear");
  EXPECT_EQ(Places(), places);
  button_->setFont(QFont());
  Settle();
}

}  // namespace
