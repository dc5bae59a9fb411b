#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "log_scope.h"
#include "log_watch.h"
#include "logger.h"

namespace {

// A logger of its own per test; Debug::Log is shared by the whole program.
class LoggerTest : public ::testing::Test {
 protected:
  using Call = std::pair<std::string, std::string>;  // listener, message

  Logger::Listener Recorder(const std::string& name) {
    return [this, name](std::string message, Priority priority) {
      calls_.push_back({name, message});
      priorities_.push_back(priority);
    };
  }

  Logger log_;
  std::vector<Call> calls_;
  std::vector<Priority> priorities_;
};

TEST_F(LoggerTest, WritesLineToStandardErrorEvenWithoutListeners) {
  testing::internal::CaptureStderr();
  log_.WriteLine("hello", Priority::Info);
  log_.WriteLine("", Priority::Error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "hello\n\n");
}

TEST_F(LoggerTest, CallsListenersInNameOrderAfterStandardError) {
  std::string seen_on_stderr;
  log_.AttachListener("b", Recorder("b"));
  log_.AttachListener("a", Recorder("a"));
  log_.AttachListener("B", Recorder("B"));  // byte order: upper case first
  testing::internal::CaptureStderr();
  log_.WriteLine("msg", Priority::Warning);
  seen_on_stderr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen_on_stderr, "msg\n");
  EXPECT_EQ(calls_, (std::vector<Call>{{"B", "msg"}, {"a", "msg"}, {"b", "msg"}}));
  EXPECT_EQ(priorities_, std::vector<Priority>(3, Priority::Warning));
}

// Each listener looks at what has reached the captured standard error when it is called, without
// flushing anything itself: the whole line must be there already.
TEST_F(LoggerTest, StandardErrorIsWrittenBeforeAnyListenerRuns) {
  testing::internal::CaptureStderr();
  std::vector<long long> written_at_call;
  auto probe = [&written_at_call](std::string, Priority) {
    struct stat status {};
    written_at_call.push_back(fstat(fileno(stderr), &status) == 0 ? status.st_size : -1);
  };
  log_.AttachListener("a", probe);
  log_.AttachListener("b", probe);
  log_.WriteLine("first", Priority::Info);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\n");
  EXPECT_EQ(written_at_call, (std::vector<long long>{6, 6}));
}

TEST_F(LoggerTest, AttachReplacesAndDetachRemoves) {
  log_.AttachListener("main", Recorder("old"));
  log_.AttachListener("main", Recorder("new"));
  log_.DetachListener("never attached");
  testing::internal::CaptureStderr();
  log_.WriteLine("one", Priority::Status);
  log_.DetachListener("main");
  log_.WriteLine("two", Priority::Status);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls_, (std::vector<Call>{{"new", "one"}}));
}

TEST_F(LoggerTest, EachListenerGetsItsOwnCopy) {
  log_.AttachListener("a", [](std::string message, Priority) { message.assign("changed"); });
  log_.AttachListener("b", Recorder("b"));
  testing::internal::CaptureStderr();
  log_.WriteLine("original", Priority::Info);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls_, (std::vector<Call>{{"b", "original"}}));
}

TEST_F(LoggerTest, ThrowingListenerStopsTheWalk) {
  log_.AttachListener("a", [](std::string, Priority) { throw std::runtime_error("boom"); });
  log_.AttachListener("b", Recorder("b"));
  testing::internal::CaptureStderr();
  EXPECT_THROW(log_.WriteLine("x", Priority::Info), std::runtime_error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "x\n");
  EXPECT_TRUE(calls_.empty());
}

TEST_F(LoggerTest, ControlCharactersAreEscapedOnStandardErrorAndForListeners) {
  log_.AttachListener("a", Recorder("a"));
  testing::internal::CaptureStderr();
  log_.WriteLine("Unsupported component type \"\x1b[2J\xc2\x9b\"\nsecond line", Priority::Info);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unsupported component type \"\\x1b[2J\\u009b\"\nsecond line\n");
  EXPECT_EQ(calls_, (std::vector<Call>{
                        {"a", "Unsupported component type \"\\x1b[2J\\u009b\"\nsecond line"}}));
}

TEST_F(LoggerTest, WithoutAScopeEveryRepeatIsWritten) {
  log_.AttachListener("a", Recorder("a"));
  testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) log_.WriteLine("again", Priority::Error);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls_.size(), 10u);
}

// Inside a scope a repeated line (same text, same priority) is written its first three times;
// at the end of the scope each held-back line comes once more with the count left out, in the
// order the lines were first held back. Other lines pass as they come.
TEST_F(LoggerTest, AScopeCollapsesRepeatsAndCountsThemAtItsEnd) {
  log_.AttachListener("a", Recorder("a"));
  testing::internal::CaptureStderr();
  {
    LogScope scope(log_, 1000, "the test");
    for (int i = 0; i < 5; ++i) {
      log_.WriteLine("b repeats", Priority::Info);
      log_.WriteLine("a repeats", Priority::Error);
    }
    log_.WriteLine("once", Priority::Info);
    for (int i = 0; i < 3; ++i) log_.WriteLine("thrice", Priority::Info);
    log_.WriteLine("a repeats", Priority::Warning);  // another priority: another line
    {
      LogScope inner(log_, 1, "the inner part");  // nested: changes nothing
      log_.WriteLine("b repeats", Priority::Info);
    }
    for (int i = 0; i < 1001 - 20; ++i) log_.WriteLine("a repeats", Priority::Error);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  std::vector<Call> expected;
  for (int i = 0; i < 3; ++i) {
    expected.push_back({"a", "b repeats"});
    expected.push_back({"a", "a repeats"});
  }
  expected.push_back({"a", "once"});
  for (int i = 0; i < 3; ++i) expected.push_back({"a", "thrice"});
  expected.push_back({"a", "a repeats"});
  expected.push_back({"a", "b repeats ... and 3 more like it"});
  expected.push_back({"a", "a repeats ... and 983 more like it"});
  EXPECT_EQ(calls_, expected);
  EXPECT_EQ(priorities_.back(), Priority::Error);
  EXPECT_EQ(priorities_[priorities_.size() - 2], Priority::Info);
  EXPECT_NE(err.find("a repeats ... and 983 more like it\n"), std::string::npos);
  // Closed, the scope leaves the log as it was.
  calls_.clear();
  for (int i = 0; i < 5; ++i) log_.WriteLine("b repeats", Priority::Info);
  EXPECT_EQ(calls_.size(), 5u);
}

// Past the cap, repeats included, lines are dropped and the scope says the cap was passed,
// naming it; nothing throws, since lines come from paints and destructors too.
TEST_F(LoggerTest, AScopeCapsItsLines) {
  log_.AttachListener("a", Recorder("a"));
  testing::internal::CaptureStderr();
  {
    LogScope scope(log_, 10, "one scene load");
    for (int i = 0; i < 10; ++i) {
      log_.WriteLine(i < 5 ? "same" : "line " + std::to_string(i), Priority::Info);
    }
    EXPECT_FALSE(scope.CapPassed());
    log_.WriteLine("one too many", Priority::Info);
    log_.WriteLine("same", Priority::Info);
    EXPECT_TRUE(scope.CapPassed());
    EXPECT_EQ(scope.CapMessage(), "Too many log lines: one scene load may write at most 10");
  }
  testing::internal::GetCapturedStderr();
  // Three of "same", lines 5 to 9, then the count of the held-back repeats asked for in time.
  ASSERT_EQ(calls_.size(), 9u);
  EXPECT_EQ(calls_[3].second, "line 5");
  EXPECT_EQ(calls_.back().second, "same ... and 2 more like it");
  // A scope afterwards starts afresh.
  LogScope next(log_, 10, "one scene load");
  EXPECT_FALSE(next.CapPassed());
}

// A standard error whose reader has gone makes writes fail with EPIPE (SIGPIPE is ignored, as
// the editor does): the listeners still get every line and the log stops writing there.
TEST_F(LoggerTest, AClosedStandardErrorIsLeftAloneAndListenersStillGetTheLines) {
  log_.AttachListener("a", Recorder("a"));
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  std::fflush(stderr);
  const int saved = dup(fileno(stderr));
  dup2(ends[1], fileno(stderr));
  close(ends[1]);
  log_.WriteLine("nobody reads this", Priority::Info);
  log_.WriteLine("nor this", Priority::Error);
  dup2(saved, fileno(stderr));
  close(saved);
  std::clearerr(stderr);
  sigaction(SIGPIPE, &previous, nullptr);
  testing::internal::CaptureStderr();
  log_.WriteLine("after", Priority::Info);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(calls_, (std::vector<Call>{{"a", "nobody reads this"}, {"a", "nor this"}, {"a", "after"}}));
}

// A watch keeps the last failure written while it lives, headline and reason, the way failures
// are logged: a line at Error, then the reason at Info indented by four spaces.
TEST_F(LoggerTest, AWatchKeepsTheLastErrorWithItsReason) {
  struct Line {
    const char* text;
    Priority priority;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    const char* last_error;  // empty: none seen
  };
  const Case cases[] = {
      {"nothing failed", {{"loaded", Priority::Info}, {"careful", Priority::Warning}}, ""},
      {"a headline and its reason",
       {{"Could not save scene to \"a\"", Priority::Error},
        {"    Cannot open file \"a\": Is a directory", Priority::Info}},
       "Could not save scene to \"a\": Cannot open file \"a\": Is a directory"},
      {"an error alone", {{"Cannot open file \"p.apts\"", Priority::Error}},
       "Cannot open file \"p.apts\""},
      {"the last of several",
       {{"first", Priority::Error}, {"    its reason", Priority::Info},
        {"second", Priority::Error}, {"    part one", Priority::Info},
        {"    part two", Priority::Info}},
       "second: part one part two"},
      {"an unindented line is no reason, nor what follows it",
       {{"broken", Priority::Error}, {"plain", Priority::Info}, {"    later", Priority::Info}},
       "broken"},
      {"a status line ends the reason",
       {{"broken", Priority::Error}, {"    why", Priority::Info}, {"Ready", Priority::Status},
        {"    not this", Priority::Info}},
       "broken: why"},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogWatch watch(log_);
    for (const Line& line : c.lines) log_.WriteLine(line.text, line.priority);
    EXPECT_EQ(watch.LastError(), c.last_error);
    EXPECT_EQ(watch.SawError(), *c.last_error != '\0');
  }
  // Lines before the watch, or after it, are not its own; watches nest.
  log_.WriteLine("before", Priority::Error);
  {
    LogWatch outer(log_);
    {
      LogWatch inner(log_);
      log_.WriteLine("inner", Priority::Error);
      EXPECT_EQ(inner.LastError(), "inner");
    }
    EXPECT_EQ(outer.LastError(), "inner");
    log_.WriteLine("outer", Priority::Error);
    EXPECT_EQ(outer.LastError(), "outer");
  }
  log_.AttachListener("a", Recorder("a"));
  log_.WriteLine("after", Priority::Error);
  testing::internal::GetCapturedStderr();
  // The watches took their listeners with them: only the test's own is left.
  EXPECT_EQ(calls_, (std::vector<Call>{{"a", "after"}}));
}

// A watch counts the warnings written while it lives and keeps the first; a line that a
// collapsing scope held back counts once more, for the summary that the listeners get.
TEST_F(LoggerTest, AWatchCountsTheWarningsAndKeepsTheFirst) {
  testing::internal::CaptureStderr();
  log_.WriteLine("before", Priority::Warning);
  {
    LogWatch watch(log_);
    EXPECT_EQ(watch.WarningCount(), 0u);
    EXPECT_EQ(watch.FirstWarning(), "");
    log_.WriteLine("loaded", Priority::Info);
    log_.WriteLine("first", Priority::Warning);
    log_.WriteLine("broken", Priority::Error);
    log_.WriteLine("second", Priority::Warning);
    EXPECT_EQ(watch.WarningCount(), 2u);
    EXPECT_EQ(watch.FirstWarning(), "first");
    EXPECT_EQ(watch.LastError(), "broken");
    {
      const LogScope scope(log_, 100, "a test", 1);
      for (int i = 0; i < 5; ++i) log_.WriteLine("again", Priority::Warning);
    }
    EXPECT_EQ(watch.WarningCount(), 4u);  // the first "again" and its summary
    EXPECT_EQ(watch.FirstWarning(), "first");
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
