// Starts the real editor under a small file size limit (ulimit -f) with SIGXFSZ at its default
// action, has it open a scene larger than the limit and save it again: the save fails with the
// limit named, the file keeps its text, and the editor runs on to a clean exit.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  variables.push_back(std::string("LD_PRELOAD=") + VORLA_PROBE_LIB);
  variables.push_back("VORLA_PROBE_REPORT=" + report);
  variables.push_back("VORLA_PROBE_OPEN=" + scene);
  variables.push_back("VORLA_PROBE_SAVE=1");
  if (VORLA_SANITIZED) {
    const char* options = std::getenv("ASAN_OPTIONS");
    variables.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                        ":verify_asan_link_order=0");
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(&variable[0]);
  envp.push_back(nullptr);
  char program[] = VORLA_EDITOR_EXE;
  char* argv[] = {program, nullptr};

  // Only system calls between fork and exec: the limit, the signal's default action, the editor.
  const pid_t editor = fork();
  ASSERT_GE(editor, 0);
  if (editor == 0) {
    const struct rlimit limit = {kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    execve(program, argv, envp.data());
    _exit(127);
  }

  int status = 0;
  pid_t waited = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((waited = waitpid(editor, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (waited == 0) {
    kill(editor, SIGKILL);
    waitpid(editor, &status, 0);
    FAIL() << "the editor did not exit after its window was closed";
  }
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << " ("
                                    << strsignal(WTERMSIG(status)) << ")";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(ReadAll(scene), before);
  const std::string written = ReadAll(report);
  EXPECT_NE(written.find("scene\tLarge"), std::string::npos) << written;
  EXPECT_NE(written.find("the file size limit of this process is " + std::to_string(kLimit) +
                         " bytes"),
            std::string::npos)
      << written;
}

}  // namespace
