/*
 * Records what a Logger writes while the watch lives, through a listener holding `this` that the
 * destructor detaches. A Warning is counted; an Error replaces the headline and clears the reason;
 * Info lines starting with four spaces right after it join the reason, and any other line ends
 * that run.
 */
#include "log_watch.h"

#include <cstdint>
#include <sstream>
#include <utility>

#include "logger.h"

namespace {
const char kReasonIndent[] = "    ";
}  // namespace

LogWatch::LogWatch(Logger& log) : log_(log) {
  // One listener per watch: watches may nest, and each needs a name of its own.
  std::ostringstream name;
  name << "LogWatch " << reinterpret_cast<std::uintptr_t>(this);
  name_ = name.str();
  log_.AttachListener(name_, [this](std::string message, Priority priority) {
    OnLine(message, static_cast<int>(priority));
  });
}

LogWatch::~LogWatch() { log_.DetachListener(name_); }

void LogWatch::OnLine(const std::string& message, int priority) {
  if (priority == static_cast<int>(Priority::Warning) && warnings_++ == 0) {
    first_warning_ = message;
  }
  if (priority == static_cast<int>(Priority::Error)) {
    saw_error_ = true;
    reading_reason_ = true;
    headline_ = message;
    reason_.clear();
    return;
  }
  const bool reason = reading_reason_ && priority == static_cast<int>(Priority::Info) &&
                      message.compare(0, sizeof(kReasonIndent) - 1, kReasonIndent) == 0;
  if (!reason) {
    reading_reason_ = false;
    return;
  }
  // Example: "    no such file" after the Error "Cannot open" makes LastError "Cannot open: no
  // such file".
  if (!reason_.empty()) reason_ += ' ';
  reason_ += message.substr(sizeof(kReasonIndent) - 1);
}

std::string LogWatch::LastError() const {
  if (!saw_error_) return std::string();
  return reason_.empty() ? headline_ : headline_ + ": " + reason_;
}
