/*
 * Checks the main window as a log listener and the layout of its form. Each test builds its own
 * window, finds the console by object name and clears it, so one test's lines never reach another.
 * Lines written to Debug::Log are routed by priority: Info as is to the console, Status to the
 * status bar only, Warning and Error to the console with a prefix, and values outside the enum
 * nowhere. Further tests cover ordering, markup shown as plain text, UTF-8, detaching when the
 * window is destroyed, and the dock arrangement.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QStatusBar>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "logger.h"
#include "mainwindow/main_window.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // A window per test lets the destruction test reset it without affecting the others.
  void SetUp() override {
    window_ = std::make_unique<MainWindow>();
    console_ = window_->findChild<QTextEdit*>("console");
    ASSERT_NE(console_, nullptr);
    console_->clear();
  }

  QString StatusText() const { return window_->statusBar()->currentMessage(); }

  std::unique_ptr<MainWindow> window_;
  QTextEdit* console_ = nullptr;
};

TEST_F(MainWindowTest, RoutesEachPriority) {
  struct Case {
    Priority priority;
    const char* message;
    const char* console;  // what the console holds afterwards
    const char* status;   // what the status bar shows afterwards
  };
  // The cast values 7 and -1 lie outside the enum and are expected to leave both console and
  // status bar untouched.
  const Case cases[] = {
      {Priority::Info, "plain", "plain", "Ready"},
      {Priority::Status, "Saved", "", "Saved"},
      {Priority::Warning, "careful", "WARN: careful", "Ready"},
      {Priority::Error, "broken", "ERROR: broken", "Ready"},
      {static_cast<Priority>(7), "dropped", "", "Ready"},
      {static_cast<Priority>(-1), "dropped", "", "Ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    console_->clear();
    // Setting "Ready" first means an unchanged status proves the line did not reach the status
    // bar.
    window_->statusBar()->showMessage("Ready");
    Debug::Log.WriteLine(c.message, c.priority);
    EXPECT_EQ(console_->toPlainText(), QString(c.console));
    EXPECT_EQ(StatusText(), QString(c.status));
  }
}

TEST_F(MainWindowTest, ConsoleKeepsLinesInOrder) {
  Debug::Log.WriteLine("one", Priority::Info);
  Debug::Log.WriteLine("two", Priority::Error);
  // An empty line still counts as a line, giving the "\n\n" between its neighbours.
  Debug::Log.WriteLine("", Priority::Info);
  Debug::Log.WriteLine("three", Priority::Warning);
  EXPECT_EQ(console_->toPlainText(), QString("one\nERROR: two\n\nWARN: three"));
}

TEST_F(MainWindowTest, ConsoleShowsMarkupAsPlainText) {
  // Each text must appear verbatim, and the console's HTML must hold none of its tags.
  const char* hostile[] = {
      "<b>bold</b> name",
      "<img src=\"/etc/passwd\">",
      "<a href=\"file:///tmp\">link</a> &amp; <table><tr><td>x</td></tr></table>",
  };
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    console_->clear();
    Debug::Log.WriteLine(text, Priority::Error);
    EXPECT_EQ(console_->toPlainText(), QString("ERROR: ") + text);
    EXPECT_FALSE(console_->toHtml().contains("<img"));
    EXPECT_FALSE(console_->toHtml().contains("<b>"));
  }
}

TEST_F(MainWindowTest, UnicodeIsKeptAsUtf8) {
  // The escapes are UTF-8 bytes; the expected value decodes the same bytes with fromUtf8.
  Debug::Log.WriteLine("Szene \xC3\xBC \xE2\x9C\x93", Priority::Info);
  EXPECT_EQ(console_->toPlainText(), QString::fromUtf8("Szene \xC3\xBC \xE2\x9C\x93"));
}

// The window's listener goes with it: a later line reaches standard error and every other
// listener, and nothing of the freed window (which ASan would report).
TEST_F(MainWindowTest, DestroyedWindowNoLongerListens) {
  // Destroyed before any other listener is attached, so the line below can only reach what
  // remains.
  window_.reset();
  std::vector<std::string> heard;
  Debug::Log.AttachListener("MainWindowTest",
                            [&heard](std::string message, Priority) { heard.push_back(message); });
  testing::internal::CaptureStderr();
  Debug::Log.WriteLine("after the window is gone", Priority::Error);
  const std::string written = testing::internal::GetCapturedStderr();
  Debug::Log.DetachListener("MainWindowTest");
  // Standard error receives the bare message plus a newline, without the console's priority
  // prefix.
  EXPECT_EQ(written, "after the window is gone\n");
  EXPECT_EQ(heard, std::vector<std::string>{"after the window is gone"});
}

TEST_F(MainWindowTest, FormMatchesTheLayout) {
  EXPECT_EQ(window_->windowTitle(), QString("VORLA Editor"));
  EXPECT_EQ(window_->objectName(), QString("MainWindow"));
  EXPECT_EQ(window_->tabShape(), QTabWidget::Triangular);
  EXPECT_TRUE(window_->dockOptions().testFlag(QMainWindow::ForceTabbedDocks));
  // A disabled central widget with zero maximum height leaves the docks to fill the window.
  EXPECT_FALSE(window_->centralWidget()->isEnabled());
  EXPECT_EQ(window_->centralWidget()->maximumHeight(), 0);
  EXPECT_TRUE(console_->isReadOnly());
  EXPECT_EQ(console_->placeholderText(), QString("The quick brown fox jumps over the lazy dog"));

  struct Dock {
    const char* name;
    const char* title;
    Qt::DockWidgetArea area;
    const char* tabbed_with;  // empty: alone
  };
  const Dock docks[] = {
      {"inspectorDock", "Inspector", Qt::RightDockWidgetArea, ""},
      {"hierarchyDock", "Hierarchy", Qt::LeftDockWidgetArea, "assetsDock"},
      {"consoleDock", "Console", Qt::BottomDockWidgetArea, "animatorDock"},
      {"sceneDock", "Scene", Qt::TopDockWidgetArea, ""},
      {"assetsDock", "Assets", Qt::LeftDockWidgetArea, "hierarchyDock"},
      {"animatorDock", "Animation", Qt::BottomDockWidgetArea, "consoleDock"},
  };
  for (const Dock& d : docks) {
    SCOPED_TRACE(d.name);
    auto* dock = window_->findChild<QDockWidget*>(d.name);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QString(d.title));
    EXPECT_EQ(window_->dockWidgetArea(dock), d.area);
    QStringList tabbed;
    // Object names of the docks sharing a tab group, joined by commas; an empty result means the
    // dock stands alone.
    for (QDockWidget* other : window_->tabifiedDockWidgets(dock)) tabbed << other->objectName();
    EXPECT_EQ(tabbed.join(','), QString(d.tabbed_with));
  }
  EXPECT_EQ(window_->tabPosition(Qt::LeftDockWidgetArea), QTabWidget::North);
  // The top-left corner belongs to the left area and both right corners to the right area.
  EXPECT_EQ(window_->corner(Qt::TopLeftCorner), Qt::LeftDockWidgetArea);
  EXPECT_EQ(window_->corner(Qt::TopRightCorner), Qt::RightDockWidgetArea);
  EXPECT_EQ(window_->corner(Qt::BottomRightCorner), Qt::RightDockWidgetArea);
}

}  // namespace
