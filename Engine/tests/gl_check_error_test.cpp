/*
 * Checks _GLCheckError and the GLCheckError macro against a live GL context. The fixture drains
 * pending errors and records every logged line with its priority. Each test then raises GL errors
 * and compares the returned result, the logged text and whether the error flag is left clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gl_check_error.h"
#include "gl_test.h"
#include "logger.h"

namespace {

class GLCheckErrorTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // Errors left over from context creation or from earlier tests would otherwise be reported as
    // this test's; the drain is skipped when gl() is null.
    while (gl() != nullptr && gl()->glGetError() != GL_NO_ERROR) {
    }
    Debug::Log.AttachListener("GLCheckErrorTest", [this](std::string message, Priority priority) {
      lines_.push_back({message, priority});
    });
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    stderr_ = testing::internal::GetCapturedStderr();
    Debug::Log.DetachListener("GLCheckErrorTest");
    GLTest::TearDown();
  }

  std::vector<std::pair<std::string, Priority>> lines_;
  std::string stderr_;
};

TEST_F(GLCheckErrorTest, NoPendingErrorLogsNothing) {
  EXPECT_FALSE(_GLCheckError("file.cpp", 3));
  EXPECT_TRUE(lines_.empty());
}

// Mesa keeps one error flag per context (the first error until it is read),
// so a second failing call adds nothing; the queue is still drained fully.
TEST_F(GLCheckErrorTest, DrainsThePendingErrorsAndNamesEachCode) {
  struct Case {
    void (*provoke)(QOpenGLFunctions_4_0_Core*);
    const char* line;
  };
  const Case cases[] = {
      {[](QOpenGLFunctions_4_0_Core* f) { f->glEnable(0xFFFF); }, "GL_INVALID_ENUM - some/file.cpp:12"},
      {[](QOpenGLFunctions_4_0_Core* f) { f->glBindBuffer(GL_ARRAY_BUFFER, 98765); },
       "GL_INVALID_OPERATION - some/file.cpp:12"},
      {[](QOpenGLFunctions_4_0_Core* f) {
         f->glEnable(0xFFFF);
         f->glBindBuffer(GL_ARRAY_BUFFER, 98765);
       },
       "GL_INVALID_ENUM - some/file.cpp:12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    lines_.clear();
    c.provoke(gl());
    // One call reports true and logs one Error line. A second call straight after finds nothing
    // and logs nothing, so the first call read every pending code.
    EXPECT_TRUE(_GLCheckError("some/file.cpp", 12));
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].first, c.line);
    EXPECT_EQ(lines_[0].second, Priority::Error);
    EXPECT_FALSE(_GLCheckError("some/file.cpp", 13));
    EXPECT_EQ(lines_.size(), 1u);
    EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(GLCheckErrorTest, InvalidValueNamesCallerPosition) {
  gl()->glLineWidth(-1.0f);  // INVALID_VALUE
  // GLCheckError supplies its own file and line, so the expected line is the one the macro is
  // written on.
  const int line = __LINE__ + 1;
  EXPECT_TRUE(GLCheckError());
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].first, "GL_INVALID_VALUE - " + std::string(__FILE__) + ":" + std::to_string(line));
}

}  // namespace

namespace {

// Popping an empty debug group stack raises STACK_UNDERFLOW (0x0504), a code
// the check has no name for.
TEST_F(GLCheckErrorTest, CodeWithoutANameGivesAnEmptyName) {
  using PopDebugGroup = void (*)();
  // Fetched by name because the QOpenGLFunctions_4_0_Core table has no glPopDebugGroup entry.
  auto pop = reinterpret_cast<PopDebugGroup>(context()->getProcAddress("glPopDebugGroup"));
  if (pop == nullptr) GTEST_SKIP() << "the driver has no debug groups";
  pop();
  EXPECT_TRUE(_GLCheckError("f.cpp", 7));
  ASSERT_EQ(lines_.size(), 1u);
  // The code's name is empty, leaving only the "GL_" prefix before the position.
  EXPECT_EQ(lines_[0].first, "GL_ - f.cpp:7");
}

}  // namespace
