#include "logger.h"

#include <cstdio>
#include <utility>

namespace Debug {
Logger Log;
}  // namespace Debug

void Logger::WriteLine(std::string message, Priority priority) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  for (const auto& [name, listener] : listeners_) {
    listener(message, priority);
  }
}

void Logger::AttachListener(std::string name, Listener listener) {
  listeners_[std::move(name)] = std::move(listener);
}

void Logger::DetachListener(std::string name) { listeners_.erase(name); }
