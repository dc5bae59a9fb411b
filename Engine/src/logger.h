#pragma once

#include <functional>
#include <map>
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
class Logger {
 public:
  using Listener = std::function<void(std::string, Priority)>;

  // Writes `message` and a newline to standard error, then calls every
  // listener with its own copy of the message. A listener that throws stops
  // the walk for this message. Listeners must not attach or detach listeners.
  void WriteLine(std::string message, Priority priority);

  // Stores `listener` under `name`, replacing any listener of that name.
  void AttachListener(std::string name, Listener listener);

  // Removes the listener of that name; an unknown name is ignored.
  void DetachListener(std::string name);

 private:
  std::map<std::string, Listener> listeners_;
};

namespace Debug {
// The single log of the process, alive from static initialisation to exit.
extern Logger Log;
}  // namespace Debug
