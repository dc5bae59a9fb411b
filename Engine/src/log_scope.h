#pragma once

#include <cstddef>
#include <string>

class Logger;

// While it lives, the log collapses repeated lines and caps the lines written (see Logger): a
// line written with the same text and priority is passed on its first `shown_repeats` times
// only, and once more, with the count of the repeats left out, when the scope ends. The
// `max_lines`-and-first line asked for inside the scope, repeats included, makes WriteLine throw
// std::runtime_error naming the cap, which stops the work that logs without end. `what` names
// that work in the message ("one scene load").
class LogScope {
 public:
  static constexpr std::size_t kShownRepeats = 3;

  LogScope(Logger& log, std::size_t max_lines, const std::string& what,
           std::size_t shown_repeats = kShownRepeats);
  ~LogScope();
  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;

 private:
  Logger& log_;
};
