#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLocale>
#include <QString>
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

// A value whose fixed form would run on past the digits a double holds (from 1e15 on) shows with
// an exponent, its mantissa trimmed like a fixed form, in the locale's writing.
TEST(DoubleEditTest, AHugeValueShowsWithAnExponent) {
  struct Case {
    double value;
    const char* c;
    const char* de;
  };
  const Case cases[] = {
      {3.4e38, "3.4e+38", "3,4e+38"},
      {static_cast<float>(3.4e38), "3.4e+38", "3,4e+38"},
      {-3.4028234663852886e38, "-3.40282e+38", "-3,40282e+38"},
      {-1.25e20, "-1.25e+20", "-1,25e+20"},
      {1e15, "1e+15", "1e+15"},
      {999999999999999.0, "999999999999999", "999999999999999"},
      {123456.5, "123456.5", "123456,5"},
  };
  DoubleEdit edit(0.0, 5);
  for (const Case& c : cases) {
    edit.setLocale(QLocale::c());
    EXPECT_EQ(edit.textFromValue(c.value), c.c) << c.value;
    edit.setLocale(QLocale("de_DE"));
    EXPECT_EQ(edit.textFromValue(c.value), c.de) << c.value;
  }
  // Its own digits, and its own zeros trimmed.
  edit.setLocale(QLocale("ar_EG"));
  EXPECT_EQ(edit.textFromValue(3.4e38), QString::fromUtf8("\u0663\u066b\u0664e+\u0663\u0668"));
  EXPECT_EQ(edit.textFromValue(1.5), QString::fromUtf8("\u0661\u066b\u0665"));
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

// A huge value shows with an exponent and is kept as it is: an edit that ends on its text changes
// nothing.
TEST_F(DoubleEditBoundTest, AHugeValueShownWithAnExponentIsKept) {
  QApplication::setActiveWindow(&edit_);
  for (const double huge : {3.4e38, -2.0000000000000004e20}) {
    property_.Set(huge);
    notices_.values.clear();
    EXPECT_EQ(edit_.text(), edit_.textFromValue(huge));
    EXPECT_TRUE(edit_.text().contains("e+")) << edit_.text().toStdString();
    edit_.setFocus();
    QTest::keyClick(&edit_, Qt::Key_Return);
    edit_.clearFocus();
    EXPECT_EQ(property_.Get(), huge);
    EXPECT_TRUE(notices_.values.empty());
  }
}

TEST_F(DoubleEditBoundTest, ValueFromElsewhereIsShownRoundedToTheDecimals) {
  property_.Set(0.123456789);
  EXPECT_EQ(edit_.text(), "0.12346");
  EXPECT_EQ(edit_.GetValue(), 0.123456789);
  EXPECT_EQ(notices_.Count(), 1u);
}

}  // namespace
