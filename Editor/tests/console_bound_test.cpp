// The main window's console keeps the newest lines and counts the ones it let go of, however
// long the editor runs.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>

#include <string>

#include "logger.h"
#include "mainwindow/main_window.h"
#include "main_window_fixture.h"

namespace {

class ConsoleBoundTest : public MainWindowSuiteTest {
 protected:
  void SetUp() override {
    console_ = window_->findChild<QTextEdit*>("console");
    ASSERT_NE(console_, nullptr);
    console_->clear();
  }

  QStringList Lines() const { return console_->toPlainText().split('\n'); }

  QTextEdit* console_ = nullptr;
};

TEST_F(ConsoleBoundTest, KeepsTheNewestLinesAndCountsTheDroppedOnes) {
  constexpr int kBound = MainWindow::kConsoleLines;
  for (int i = 0; i < kBound; ++i) Debug::Log.WriteLine("line " + std::to_string(i), Priority::Info);
  QStringList lines = Lines();
  ASSERT_EQ(lines.size(), kBound);  // at the bound nothing is dropped yet
  EXPECT_EQ(lines.front(), "line 0");

  Debug::Log.WriteLine("line " + std::to_string(kBound), Priority::Error);
  lines = Lines();
  ASSERT_EQ(lines.size(), kBound + 1);
  EXPECT_EQ(lines[0], "(1 earlier lines dropped)");
  EXPECT_EQ(lines[1], "line 1");
  EXPECT_EQ(lines.back(), QString("ERROR: line %1").arg(kBound));

  // A message of several lines counts each of them.
  for (int i = 0; i < 2 * kBound; ++i) {
    Debug::Log.WriteLine("more " + std::to_string(i) + "\nsecond half", Priority::Info);
  }
  lines = Lines();
  ASSERT_EQ(lines.size(), kBound + 1);
  EXPECT_EQ(console_->document()->blockCount(), kBound + 1);
  const int dropped = 4 * kBound + 1;
  EXPECT_EQ(lines[0], QString("(%1 earlier lines dropped)").arg(QLocale().toString(dropped)));
  EXPECT_EQ(lines[1], QString("more %1").arg(2 * kBound - kBound / 2));
  EXPECT_EQ(lines[2], "second half");
  EXPECT_EQ(lines.back(), "second half");
  EXPECT_EQ(lines[lines.size() - 2], QString("more %1").arg(2 * kBound - 1));
}

// Cleared, the console starts counting afresh: its first line is a line again.
TEST_F(ConsoleBoundTest, AClearedConsoleCountsAfresh) {
  for (int i = 0; i <= MainWindow::kConsoleLines; ++i) Debug::Log.WriteLine("x", Priority::Info);
  ASSERT_TRUE(Lines().front().startsWith("(1 earlier"));
  console_->clear();
  Debug::Log.WriteLine("after", Priority::Info);
  EXPECT_EQ(Lines(), QStringList{"after"});
  for (int i = 0; i < MainWindow::kConsoleLines; ++i) Debug::Log.WriteLine("y", Priority::Info);
  EXPECT_EQ(Lines().front(), "(1 earlier lines dropped)");
  EXPECT_EQ(Lines()[1], "y");
}

}  // namespace
