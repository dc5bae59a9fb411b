#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The environment and the wait of an editor process that a test starts itself (to set what
// QProcess cannot: its standard error, its signals, its limits), with the probe preloaded.
class ProbedEditor {
 public:
  // This process's environment, the probe preloaded with the `probe` variables
  // ("VORLA_PROBE_...=..."), and the sanitizer told that the probe comes ahead of it.
  explicit ProbedEditor(const std::vector<std::string>& probe);

  // The environment for execve or posix_spawn; valid while this object lives.
  char** Environment() { return pointers_.data(); }

  // Waits for `editor` to exit, for two minutes at the most (it then is killed). Empty when it
  // exited with status 0, else what went wrong.
  static std::string Wait(pid_t editor);

 private:
  std::vector<std::string> variables_;
  std::vector<char*> pointers_;
};
