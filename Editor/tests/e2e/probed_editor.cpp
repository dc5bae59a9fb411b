/*
 * Builds the environment for an editor process that a test starts by hand, and reports how that
 * process ended. The constructor copies this process's environment and appends LD_PRELOAD for the
 * probe, the caller's probe variables and, in sanitized builds, an ASAN_OPTIONS entry. Wait polls
 * the child until it exits or a deadline passes.
 */
#include "probed_editor.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

ProbedEditor::ProbedEditor(const std::vector<std::string>& probe) {
  for (char** entry = environ; *entry != nullptr; ++entry) variables_.emplace_back(*entry);
  variables_.push_back(std::string("LD_PRELOAD=") + VORLA_PROBE_LIB);
  variables_.insert(variables_.end(), probe.begin(), probe.end());
  if (VORLA_SANITIZED) {
    // The probe is preloaded ahead of the sanitizer runtime.
    const char* options = std::getenv("ASAN_OPTIONS");
    variables_.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                         ":verify_asan_link_order=0");
  }
  // Pointers are taken only once variables_ is complete, because a later push_back could move the
  // strings and leave earlier pointers dangling. The trailing null ends the array, as execve
  // expects.
  for (std::string& variable : variables_) pointers_.push_back(&variable[0]);
  pointers_.push_back(nullptr);
}

std::string ProbedEditor::Wait(pid_t editor) {
  int status = 0;
  pid_t waited = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((waited = waitpid(editor, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (waited == 0) {
    kill(editor, SIGKILL);
    // The blocking waitpid after SIGKILL reaps the child, so it does not remain a zombie.
    waitpid(editor, &status, 0);
    return "the editor did not exit after its window was closed";
  }
  if (WIFSIGNALED(status)) {
    return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  if (!WIFEXITED(status)) return "not exited";
  if (WEXITSTATUS(status) != 0) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "";
}
