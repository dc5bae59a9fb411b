#include <gtest/gtest.h>

#include <QIntValidator>
#include <QLocale>
#include <QTest>

#include <limits>

#include "properties/int_property.h"
#include "widget_test_support.h"
#include "widgets/int_edit.h"

namespace {

class IntEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BindWidget(edit_, property_, static_cast<Property*>(&property_), &IntEdit::OnSetValue);
    property_.value_changed_.Add(&notices_, &ValueRecorder<int>::On);
  }

  IntProperty property_{"Count", false, 1234};
  IntEdit edit_{1234, false};
  ValueRecorder<int> notices_;
};

TEST_F(IntEditTest, TextThatIsNoNumberIsSentAsZeroAndShownAsZero) {
  struct Case {
    const char* typed;  // typed over the whole text
  };
  for (const Case& c : {Case{"-"}, Case{""}}) {
    SCOPED_TRACE(c.typed);
    edit_.setText("55");
    edit_.selectAll();
    if (*c.typed == '\0') {
      QTest::keyClick(&edit_, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(&edit_, c.typed);
    }
    EXPECT_EQ(property_.Get(), 0);
    // The text being typed stays until the edit ends; then the field shows the property's 0.
    EXPECT_EQ(edit_.text(), c.typed);
    QTest::keyClick(&edit_, Qt::Key_Return);
    EXPECT_EQ(edit_.text(), "0");
    EXPECT_EQ(notices_.values.back(), 0);
  }
}

TEST_F(IntEditTest, TypingInTheMiddleKeepsTheCaret) {
  edit_.setCursorPosition(2);  // 12|34
  QTest::keyClick(&edit_, Qt::Key_9);
  EXPECT_EQ(property_.Get(), 12934);
  EXPECT_EQ(edit_.text(), "12934");
  EXPECT_EQ(edit_.cursorPosition(), 3);
}

TEST_F(IntEditTest, ValueFromElsewhereKeepsTheCaretAndSendsNothingBack) {
  edit_.setCursorPosition(1);
  const std::size_t before = notices_.Count();
  property_.Set(-987654);
  EXPECT_EQ(edit_.text(), "-987654");
  EXPECT_EQ(edit_.cursorPosition(), 1);
  EXPECT_EQ(edit_.GetValue(), -987654);
  EXPECT_EQ(notices_.Count(), before + 1);
}

// A letter stays in the text, which an edit cannot end with: the digits around it are never
// taken, and the value from before the edit comes back.
TEST_F(IntEditTest, ATextWithALetterIsRefusedAsAWhole) {
  edit_.selectAll();
  QTest::keyClicks(&edit_, "4x2");
  EXPECT_EQ(edit_.text(), "4x2");
  QTest::keyClick(&edit_, Qt::Key_Return);
  EXPECT_EQ(edit_.text(), "1234");
  EXPECT_EQ(property_.Get(), 1234);
}

TEST(IntEditNonNegativeTest, RefusesNegativeNumbersAndShowsZeroForThem) {
  IntEdit edit(5, true);
  IntEdit other(5, false);
  edit.selectAll();
  QTest::keyClicks(&edit, "-3");
  EXPECT_EQ(edit.text(), "3");
  edit.OnSetValue(-8);
  EXPECT_EQ(edit.text(), "0");
  EXPECT_EQ(edit.GetValue(), 0);
  // The restriction is this edit's own; the shared validator still takes negative numbers.
  other.selectAll();
  QTest::keyClicks(&other, "-3");
  EXPECT_EQ(other.text(), "-3");
  EXPECT_EQ(other.validator(), IntEdit::validator_);
}

// An edit reads with its own locale, not the application's: Arabic-Indic digits typed into an
// edit set to ar_EG are a number there, with the shared validator and with an edit's own.
TEST(IntEditLocaleTest, AnEditReadsWithItsOwnLocale) {
  const QString typed = QString(QChar(0x0664)) + QChar(0x0662);  // 42
  for (const bool non_negative : {false, true}) {
    SCOPED_TRACE(non_negative ? "non-negative" : "any sign");
    IntProperty property("Count", false, 7);
    IntEdit edit(7, non_negative);
    edit.setLocale(QLocale("ar_EG"));
    BindWidget(edit, property, static_cast<Property*>(&property), &IntEdit::OnSetValue);
    edit.selectAll();
    for (const QChar c : typed) {
      QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    EXPECT_EQ(edit.text(), typed);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(property.Get(), 42);
  }
}

TEST(IntEditSharedValidatorTest, CoversTheWholeIntRange) {
  EXPECT_EQ(IntEdit::validator_->bottom(), std::numeric_limits<int>::min());
  EXPECT_EQ(IntEdit::validator_->top(), std::numeric_limits<int>::max());
  IntEdit edit(0, false);
  EXPECT_EQ(edit.minimumWidth(), 35);
}

}  // namespace
