#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

// How important a log line is. The log itself treats every value alike;
// listeners decide what to do with each.
enum class Priority : int {
  Info = 0,     // ordinary message
  Status = 1,   // short status text
  Warning = 2,
  Error = 3,
};

// The process-wide log: echoes every line to standard error, then hands it
// to each attached listener in ascending name order.
//
// Every line is made safe for a terminal first (EscapeLogText), and the
// escaped text is what standard error and the listeners get. Standard error
// may go away (a closed pipe, a closed descriptor): from then on the log
// stops writing there and still calls its listeners.
//
// While a collapsing scope is open (LogScope), a line repeated with the same
// text and priority is passed on only its first few times; when the scope
// closes, each line held back is passed on once more with the count of its
// repeats left out. A scope may also cap the lines written inside it.
class Logger {
 public:
  using Listener = std::function<void(std::string, Priority)>;

  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Writes `message` and a newline to standard error, then calls every
  // listener with its own copy of the message. A listener that throws stops
  // the walk for this message. Listeners must not attach or detach listeners.
  // Inside a scope whose line cap has been passed the line is dropped. The
  // log itself never throws: it is written from paints and destructors too.
  void WriteLine(std::string message, Priority priority);

  // Stores `listener` under `name`, replacing any listener of that name.
  void AttachListener(std::string name, Listener listener);

  // Removes the listener of that name; an unknown name is ignored.
  void DetachListener(std::string name);

  // Used by LogScope. Scopes nest; only the outermost one collapses and
  // counts, so a scope inside another changes nothing. `what` names the work
  // in the cap's message ("one scene load").
  void BeginCollapse(std::size_t shown_repeats, std::size_t max_lines, const std::string& what);
  // Ends a scope; the outermost writes the held-back lines, in the order they
  // were first seen.
  void EndCollapse();
  // Whether the outermost scope open has been asked for more lines than its
  // cap, and the message naming the cap.
  bool CollapseCapPassed() const;
  std::string CollapseCapMessage() const;

 private:
  class Collapse;

  // Writes an already escaped line to standard error and the listeners.
  void Emit(const std::string& text, Priority priority);
  void WriteStandardError(const std::string& text);

  std::map<std::string, Listener> listeners_;
  std::unique_ptr<Collapse> collapse_;  // null outside every scope
  int collapse_depth_ = 0;
  bool stderr_open_ = true;  // false once a write found no reader or no descriptor
};

namespace Debug {
// The single log of the process, alive from static initialisation to exit.
extern Logger Log;
}  // namespace Debug
