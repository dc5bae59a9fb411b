/*
 * Checks that a LineEdit sends each typed change through value_changed_ as UTF-8 text, keeps its
 * caret when its own change is echoed back into OnSetValue, and emits nothing when OnSetValue
 * shows a value.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "widget_test_support.h"
#include "widgets/line_edit.h"

namespace {

TEST(LineEditTest, TypingInTheMiddleOfANameKeepsTheCaretThroughTheEcho) {
  LineEdit edit("Spere");
  ValueRecorder<std::string> sent;
  edit.value_changed_.Add(&sent, &ValueRecorder<std::string>::On);
  // The name's owner echoes every change back, as a scene object does.
  edit.value_changed_.Add(&edit, &LineEdit::OnSetValue);
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_H);
  EXPECT_EQ(edit.text(), "Sphere");
  EXPECT_EQ(edit.cursorPosition(), 3);
  EXPECT_EQ(sent.values, std::vector<std::string>{"Sphere"});
}

TEST(LineEditTest, SendsAndShowsUtf8) {
  LineEdit edit("K\xc3\xb6rper");
  EXPECT_EQ(edit.text(), QString::fromUtf8("K\xc3\xb6rper"));
  ValueRecorder<std::string> sent;
  edit.value_changed_.Add(&sent, &ValueRecorder<std::string>::On);
  // end(false) moves the caret past the last character without selecting, so the typed é is
  // appended rather than replacing the text.
  edit.end(false);
  QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_Eacute, QString::fromUtf8("\xc3\xa9"),
                      Qt::NoModifier);
  ASSERT_EQ(sent.Count(), 1u);
  EXPECT_EQ(sent.values[0], "K\xc3\xb6rper\xc3\xa9");
  // Showing emits nothing.
  edit.OnSetValue("Other");
  EXPECT_EQ(sent.Count(), 1u);
}

}  // namespace
