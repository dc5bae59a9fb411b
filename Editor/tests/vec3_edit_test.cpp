/*
 * Tests the three-spin-box vector editor against a Vec3Property that the fixture binds both ways.
 * Edits set the property, and the property's value notices redraw the editor, while a
 * ValueRecorder counts those notices. The tests cover layout, editing, outside changes to a child,
 * enabling, hiding a child, and what the editor's subscriptions leave behind once it is destroyed.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include <glm/vec3.hpp>

#include <vector>

#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "widget_test_support.h"
#include "widgets/double_edit.h"
#include "widgets/vec3_edit.h"

namespace {

class Vec3EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Edits reach Property::Set through the base pointer, and the property's value notices reach
    // OnSetValue, so the editor and the property stay in step both ways.
    BindWidget(edit_, property_, static_cast<Property*>(&property_), &Vec3Edit::OnSetValue);
    property_.value_changed_.Add(&notices_, &ValueRecorder<glm::vec3>::On);
    edit_.show();
  }
  // Both start at (1, 2, 3), so each test begins with the editor and the property in agreement.
  // Since property_ is declared first, edit_ is destroyed before it, so the editor's subscriptions
  // drop while the property still exists.
  Vec3Property property_{"Scale", glm::vec3(1, 2, 3)};
  Vec3Edit edit_{glm::vec3(1, 2, 3)};
  ValueRecorder<glm::vec3> notices_;
};

TEST_F(Vec3EditTest, SpinBoxesInOrderWithToolTips) {
  EXPECT_EQ(edit_.GetX()->toolTip(), "X");
  EXPECT_EQ(edit_.GetY()->toolTip(), "Y");
  EXPECT_EQ(edit_.GetZ()->toolTip(), "Z");
  auto* layout = qobject_cast<QHBoxLayout*>(edit_.layout());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->itemAt(0)->widget(), edit_.GetX());
  EXPECT_EQ(layout->itemAt(2)->widget(), edit_.GetZ());
  EXPECT_EQ(edit_.GetX()->text(), "1");
  EXPECT_EQ(edit_.GetZ()->decimals(), 5);
}

TEST_F(Vec3EditTest, EachComponentSendsTheWholeVector) {
  for (DoubleEdit* spin : {edit_.GetX(), edit_.GetZ()}) {
    // Ctrl+A selects the box's text so that typing 9 replaces it. Each component sends the whole
    // vector: after X the notice is (9, 2, 3), and after Z it is (9, 2, 9), with Y keeping 2.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, "9");
  }
  EXPECT_EQ(notices_.values, (std::vector<glm::vec3>{{9, 2, 3}, {9, 2, 9}}));
  EXPECT_EQ(property_.Get(), glm::vec3(9, 2, 9));
}

TEST_F(Vec3EditTest, ChildChangeFromElsewhereIsShownOnce) {
  // Setting only the Y child must show up in the Y box and raise exactly one notice on the vector.
  property_.GetPropertyY()->Set(0.5);
  EXPECT_EQ(edit_.GetY()->text(), "0.5");
  EXPECT_EQ(edit_.GetValue(), glm::vec3(1, 0.5f, 3));
  EXPECT_EQ(notices_.Count(), 1u);
}

TEST_F(Vec3EditTest, DisablingDisablesAllThree) {
  edit_.setDisabled(true);
  EXPECT_FALSE(edit_.GetX()->isEnabled());
  EXPECT_FALSE(edit_.GetY()->isEnabled());
  EXPECT_FALSE(edit_.GetZ()->isEnabled());
  edit_.setDisabled(false);
  EXPECT_TRUE(edit_.GetY()->isEnabled());
}

TEST_F(Vec3EditTest, HiddenChildHidesOnlyItsSpinBoxWhichKeepsItsPlace) {
  DoubleEdit* x = edit_.GetX();
  // The editor owns this subscription, which ties the X child's hidden notices to the X box alone.
  edit_.Subscribe(property_.GetPropertyX(), property_.GetPropertyX()->hidden_changed_,
                  static_cast<QWidget*>(x), &QWidget::setHidden);
  property_.GetPropertyX()->SetHidden(true);
  EXPECT_TRUE(x->isHidden());
  EXPECT_FALSE(edit_.GetY()->isHidden());
  EXPECT_FALSE(edit_.isHidden());
  // The size policy keeps the hidden box's room, so Y and Z do not shift.
  EXPECT_TRUE(x->sizePolicy().retainSizeWhenHidden());
  // The spin box dies with the editor; the child's set must lose the entry then.
  edit_.hide();
}

TEST(Vec3EditLifetimeTest, DestroyedEditorLeavesNoEntryInTheChildren) {
  Vec3Property property("Position", glm::vec3(0));
  {
    Vec3Edit edit(property.Get());
    edit.Subscribe(property.GetPropertyZ(), property.GetPropertyZ()->hidden_changed_,
                   static_cast<QWidget*>(edit.GetZ()), &QWidget::setHidden);
    edit.Subscribe(&property, property.value_changed_, &edit, &Vec3Edit::OnSetValue);
  }
  // Only the vector's own entry remains in the Z child's hidden set, because the destroyed
  // editor's entry is gone.
  EXPECT_EQ(property.GetPropertyZ()->hidden_changed_.Size(), 1u);  // the vector's own entry
  EXPECT_TRUE(property.value_changed_.Empty());
  // Firing both sets now must not reach the destroyed editor or its spin box.
  property.GetPropertyZ()->SetHidden(true);
  property.Set(glm::vec3(1));
}

}  // namespace
