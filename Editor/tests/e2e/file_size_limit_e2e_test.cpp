// Starts the real editor under a small file size limit (ulimit -f) with SIGXFSZ at its default
// action, has it open a scene larger than the limit and save it again: the save fails with the
// limit named, the file keeps its text, and the editor runs on to a clean exit.
#include "probed_editor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr rlim_t kLimit = 64 * 1024;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(EditorUnderFileSizeLimit, FailsTheSaveAndKeepsRunning) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string scene = folder.filePath("large.yaml").toStdString();
  const std::string report = folder.filePath("report.txt").toStdString();
  {
    std::ofstream out(scene);
    out << "Name: Large\nAnimation Length: 1\nAnimation FPS: 1\nHierarchy:\n";
    for (int i = 0; i < 5000; ++i) out << "    Object " << i << ":\n        Components: {}\n";
  }
  const std::string before = ReadAll(scene);
  ASSERT_GT(before.size(), 2 * kLimit);

  ProbedEditor probed(
      {"VORLA_PROBE_REPORT=" + report, "VORLA_PROBE_OPEN=" + scene, "VORLA_PROBE_SAVE=1"});
  char program[] = VORLA_EDITOR_EXE;
  char* argv[] = {program, nullptr};

  // Only system calls between fork and exec: the limit, the signal's default action, the editor.
  const pid_t editor = fork();
  ASSERT_GE(editor, 0);
  if (editor == 0) {
    const struct rlimit limit = {kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    execve(program, argv, probed.Environment());
    _exit(127);
  }

  ASSERT_EQ(ProbedEditor::Wait(editor), "");

  EXPECT_EQ(ReadAll(scene), before);
  const std::string written = ReadAll(report);
  EXPECT_NE(written.find("scene\tLarge"), std::string::npos) << written;
  EXPECT_NE(written.find("the file size limit of this process is " + std::to_string(kLimit) +
                         " bytes"),
            std::string::npos)
      << written;
}

}  // namespace
