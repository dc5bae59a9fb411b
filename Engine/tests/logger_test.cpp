#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace
