#pragma once

#include <string>

class Logger;

// While it lives, keeps the last error written on a log: the last line at Error and the lines
// right after it at Info indented by four spaces, which is how a failure is logged (a headline,
// then the reason). The work it watches can then tell the user what failed, where the console
// alone may go unseen.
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

 private:
  void OnLine(const std::string& message, int priority);

  Logger& log_;
  std::string name_;
  bool saw_error_ = false;
  bool reading_reason_ = false;
  std::string headline_;
  std::string reason_;
};
