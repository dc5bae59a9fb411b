/*
 * Checks the check box alone and bound to a boolean property. A value arriving from the property
 * updates and redraws the box without a toggle coming back, while a click goes the other way into
 * the property.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "properties/boolean_property.h"
#include "widget_test_support.h"
#include "widgets/check_box.h"

namespace {

TEST(CheckBoxTest, StartsWithTheGivenState) {
  CheckBox on(true);
  CheckBox off(false);
  EXPECT_TRUE(on.isChecked());
  EXPECT_FALSE(off.isChecked());
}

TEST(CheckBoxTest, CurrentStateFromElsewhereEmitsNothingAndRequestsOneRedraw) {
  BooleanProperty property("Enabled", true);
  CheckBox box(true);
  // The property feeds SetChecked through its Property base.
  BindWidget(box, property, static_cast<Property*>(&property), &CheckBox::SetChecked);
  ValueRecorder<bool> notices;
  NoticeCounter redraws;
  property.value_changed_.Add(&notices, &ValueRecorder<bool>::On);
  box.redraw_.Add(&redraws, &NoticeCounter::On);
  ValueRecorder<bool> toggles;
  box.value_changed_.Add(&toggles, &ValueRecorder<bool>::On);

  // Setting the held value still notifies once, but the box emits no toggle, so nothing bounces
  // back into the property.
  property.Set(true);
  EXPECT_EQ(notices.values, std::vector<bool>{true});
  EXPECT_TRUE(toggles.values.empty());
  EXPECT_EQ(redraws.count, 1);

  box.show();
  // The box must be shown for the click; true flips to false with a single toggle.
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
  EXPECT_FALSE(property.Get());
  EXPECT_EQ(notices.values, (std::vector<bool>{true, false}));
  EXPECT_EQ(toggles.values, std::vector<bool>{false});
}

}  // namespace
