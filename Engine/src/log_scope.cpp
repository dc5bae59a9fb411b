/*
 * Ties a collapsing scope to this object's life: the constructor begins one on the Logger, the
 * destructor ends it, and the queries read the outermost scope.
 */
#include "log_scope.h"

#include "logger.h"

LogScope::LogScope(Logger& log, std::size_t max_lines, const std::string& what,
                   std::size_t shown_repeats)
    : log_(log) {
  log_.BeginCollapse(shown_repeats, max_lines, what);
}

LogScope::~LogScope() { log_.EndCollapse(); }

bool LogScope::CapPassed() const { return log_.CollapseCapPassed(); }

std::string LogScope::CapMessage() const { return log_.CollapseCapMessage(); }
