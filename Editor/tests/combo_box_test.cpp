/*
 * Checks the combo box built from UTF-8 labels and bound to a choice property: labels appear in
 * order and decoded, and each index change, from keys or from the property, gives the property one
 * notice.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "properties/choice_property.h"
#include "widget_test_support.h"
#include "widgets/combo_box.h"

namespace {

TEST(ComboBoxTest, ListsTheChoicesInOrderFromUtf8) {
  ComboBox box({"Flat", "Gl\xc3\xa4nzend", "Wire"}, 2);
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0), "Flat");
  EXPECT_EQ(box.itemText(1), QString::fromUtf8("Gl\xc3\xa4nzend"));
  EXPECT_EQ(box.currentIndex(), 2);
  EXPECT_TRUE(box.itemIcon(0).isNull());
}

TEST(ComboBoxTest, EachChoiceReachesThePropertyOnce) {
  ChoiceProperty property("Mode", {"A", "B", "C"}, 0);
  ComboBox box(property.GetChoices(), property.Get());
  BindWidget(box, property, static_cast<Property*>(&property), &ComboBox::SetCurrentIndex);
  ValueRecorder<int> notices;
  property.value_changed_.Add(&notices, &ValueRecorder<int>::On);
  box.show();
  // Down, Down, Up moves 0 to 1, 2, then 1: one notice each.
  QTest::keyClick(&box, Qt::Key_Down);
  QTest::keyClick(&box, Qt::Key_Down);
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(notices.values, (std::vector<int>{1, 2, 1}));
  // An index the property repairs (beyond the labels) is shown as repaired.
  property.Set(9);
  EXPECT_EQ(box.currentIndex(), 2);
  EXPECT_EQ(notices.values.back(), 2);
  EXPECT_EQ(notices.Count(), 4u);
}

}  // namespace
