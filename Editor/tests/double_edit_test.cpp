#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QTest>

#include "properties/double_property.h"
#include "widget_test_support.h"
#include "widgets/double_edit.h"

namespace {

TEST(DoubleEditTest, TextDropsTrailingZerosAndPoint) {
  struct Case {
    double value;
    const char* text;
  };
  DoubleEdit edit(0.0, 5);
  for (const Case& c : {Case{1.5, "1.5"}, Case{2.0, "2"}, Case{0.0, "0"}, Case{100.0, "100"},
                        Case{0.000001, "0"}, Case{0.1, "0.1"}, Case{-20.125, "-20.125"}}) {
    EXPECT_EQ(edit.textFromValue(c.value), c.text) << c.value;
  }
  edit.OnSetValue(2.0);
  EXPECT_EQ(edit.text(), "2");
  // Without decimals there is no fraction to trim.
  DoubleEdit whole(100.0, 0);
  EXPECT_EQ(whole.text(), "100");
}

TEST(DoubleEditTest, CoversTheFloatRangeWithoutButtons) {
  DoubleEdit edit(1.0, 5);
  EXPECT_EQ(edit.buttonSymbols(), QAbstractSpinBox::NoButtons);
  EXPECT_EQ(edit.maximum(), 3.4028234663852886e38);
  EXPECT_EQ(edit.minimum(), -3.4028234663852886e38);
  EXPECT_EQ(edit.decimals(), 5);
  EXPECT_EQ(edit.minimumWidth(), 35);
}

class DoubleEditBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BindWidget(edit_, property_, static_cast<Property*>(&property_), &DoubleEdit::OnSetValue);
    property_.value_changed_.Add(&notices_, &ValueRecorder<double>::On);
    edit_.show();
  }
  DoubleProperty property_{"Radius", 2.5};
  DoubleEdit edit_{2.5, 5};
  ValueRecorder<double> notices_;
};

TEST_F(DoubleEditBoundTest, EditingKeepsTheTextBeingTyped) {
  // Deleting the 5 of "2.5" sends 2; the echo must not eat the point the user is about to use.
  QTest::keyClick(&edit_, Qt::Key_End);
  QTest::keyClick(&edit_, Qt::Key_Backspace);
  EXPECT_EQ(property_.Get(), 2.0);
  EXPECT_EQ(edit_.text(), "2.");
  QTest::keyClick(&edit_, Qt::Key_7);
  EXPECT_EQ(property_.Get(), 2.7);
  EXPECT_EQ(notices_.values, (std::vector<double>{2.0, 2.7}));
}

TEST_F(DoubleEditBoundTest, ValueFromElsewhereIsShownRoundedToTheDecimals) {
  property_.Set(0.123456789);
  EXPECT_EQ(edit_.text(), "0.12346");
  EXPECT_EQ(edit_.GetValue(), 0.123456789);
  EXPECT_EQ(notices_.Count(), 1u);
}

}  // namespace
