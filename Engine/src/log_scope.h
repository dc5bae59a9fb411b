#pragma once

#include <cstddef>
#include <string>

class Logger;

// While it lives, the log collapses repeated lines and caps the lines written (see Logger): a
// line written with the same text and priority is passed on its first `shown_repeats` times
// only, and once more, with the count of the repeats left out, when the scope ends. Lines asked
// for past the first `max_lines` (repeats included) are dropped, and CapPassed() tells the work
// that it logged without end; CapMessage() names the cap, with `what` naming that work ("one
// scene load"). Nothing here throws: lines come from paints and destructors too.
class LogScope {
 public:
  static constexpr std::size_t kShownRepeats = 3;

  LogScope(Logger& log, std::size_t max_lines, const std::string& what,
           std::size_t shown_repeats = kShownRepeats);
  ~LogScope();
  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;

  bool CapPassed() const;
  std::string CapMessage() const;

 private:
  Logger& log_;
};
