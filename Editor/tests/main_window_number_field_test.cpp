// The inspector's number fields in the real window: a refused text is named in the status bar,
// and the wheel over a field without the focus scrolls the inspector instead of changing it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QString>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <glm/vec3.hpp>

#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widgets/double_edit.h"
#include "widgets/inspector.h"
#include "widgets/vec3_edit.h"

namespace {

class MainWindowNumberField : public MainWindowSuiteTest {
 protected:
  static void SetUpTestSuite() {
    MainWindowSuiteTest::SetUpTestSuite();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }

  // A new scene with its sphere selected, at a translation of (1.5, 0, 0); the inspector's X
  // field of that translation.
  void SetUp() override {
    window_->NewScene();
    for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
      if (child->GetName() == "Sphere") sphere_ = child;
    }
    ASSERT_NE(sphere_, nullptr);
    sphere_->GetTransform()->translation_.Set(glm::vec3(1.5f, 0, 0));
    window_->GetHierarchy().SelectObject(*sphere_);
    Flush();
    auto* inspector = window_->findChild<Inspector*>();
    ASSERT_NE(inspector, nullptr);
    for (Vec3Edit* edit : inspector->currentWidget()->findChildren<Vec3Edit*>()) {
      if (edit->GetX()->FieldName() == "\"Translation\" X") x_ = edit->GetX();
    }
    ASSERT_NE(x_, nullptr);
    QApplication::setActiveWindow(window_);
  }

  static void Flush() {
    for (int i = 0; i < 2; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  float X() const { return sphere_->GetTransform()->translation_.Get().x; }

  SceneObject* sphere_ = nullptr;
  DoubleEdit* x_ = nullptr;
};

TEST_F(MainWindowNumberField, ARefusedTextIsNamedInTheStatusBar) {
  struct Case {
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"abc", "\"abc\" is not a number: \"Translation\" X keeps 1.5"},
      {"1e39", "1e39 is out of range for \"Translation\" X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    window_->statusBar()->showMessage("Ready");
    x_->setFocus();
    QTest::keyClick(x_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(x_, c.text);
    QTest::keyClick(x_, Qt::Key_Return);
    EXPECT_EQ(window_->statusBar()->currentMessage(), QString(c.said));
    EXPECT_EQ(X(), 1.5f);
    EXPECT_EQ(x_->text(), "1.5");
  }
}

TEST_F(MainWindowNumberField, TheWheelOverAFieldWithoutTheFocusScrollsTheInspector) {
  // The Inspector floated, short enough that the sphere's page does not fit.
  auto* dock = window_->findChild<QDockWidget*>("inspectorDock");
  ASSERT_NE(dock, nullptr);
  dock->setFloating(true);
  dock->resize(320, 200);
  Flush();
  auto* scroll = window_->findChild<QScrollArea*>("inspectorScroll");
  ASSERT_NE(scroll, nullptr);
  ASSERT_TRUE(scroll->isAncestorOf(x_));
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(0);
  x_->clearFocus();

  // As the X server delivers it: to the widget under the pointer, spontaneous.
  QLineEdit* under = x_->findChild<QLineEdit*>();
  const QPoint at(under->width() / 2, under->height() / 2);
  QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(under, &wheel);

  EXPECT_EQ(X(), 1.5f);
  EXPECT_FALSE(x_->hasFocus());
  EXPECT_GT(bar->value(), 0);
  dock->setFloating(false);
}

}  // namespace
