#pragma once

#include <cstddef>
#include <string>

class Logger;

// While it lives, keeps the last error written on a log: the last line at Error and the lines
// right after it at Info indented by four spaces, which is how a failure is logged (a headline,
// then the reason); it also counts the warnings. The work it watches can then tell the user what
// failed or what it warned of, where the console alone may go unseen.
class LogWatch {
 public:
  explicit LogWatch(Logger& log);
  ~LogWatch();
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;

  bool SawError() const { return saw_error_; }
  // The last error's headline, followed by ": " and its reason when it has one (the reason's
  // lines joined by blanks); empty when no error was written.
  std::string LastError() const;

  // The lines written at Warning, as listeners got them (a line that a collapsing scope held
  // back counts once, for its summary), and the first of them; empty when there was none.
  std::size_t WarningCount() const { return warnings_; }
  const std::string& FirstWarning() const { return first_warning_; }

 private:
  void OnLine(const std::string& message, int priority);

  Logger& log_;
  std::string name_;
  bool saw_error_ = false;
  bool reading_reason_ = false;
  std::string headline_;
  std::string reason_;
  std::size_t warnings_ = 0;
  std::string first_warning_;
};
