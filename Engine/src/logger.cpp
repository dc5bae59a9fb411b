#include "logger.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "log_text.h"

namespace Debug {
Logger Log;
}  // namespace Debug

namespace {

// 1234567 -> "1,234,567".
std::string Grouped(std::size_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Past this much text, a scope stops taking new lines into its table: lines it has not seen
// before are then written as they come, so a flood of distinct long lines costs no memory here.
constexpr std::size_t kMaxTrackedBytes = std::size_t{16} << 20;

}  // namespace

// The state of the outermost open scope: how often each line (text and priority) was asked for,
// and the lines held back, in the order they were first held.
class Logger::Collapse {
 public:
  struct Seen {
    std::size_t count = 0;
    Priority priority = Priority::Info;
  };

  Collapse(std::size_t shown_repeats, std::size_t max_lines, std::string what)
      : shown_repeats_(shown_repeats), max_lines_(max_lines), what_(std::move(what)) {}

  // Counts the line; false when it is to be held back.
  bool Admit(const std::string& text, Priority priority) {
    std::string key(sizeof(int), '\0');
    const int value = static_cast<int>(priority);
    std::memcpy(&key[0], &value, sizeof value);
    key += text;
    auto found = seen_.find(key);
    if (found == seen_.end()) {
      if (tracked_bytes_ > kMaxTrackedBytes) return true;
      tracked_bytes_ += key.size();
      found = seen_.emplace(std::move(key), Seen{0, priority}).first;
    }
    Seen& seen = found->second;
    if (++seen.count <= shown_repeats_) return true;
    if (seen.count == shown_repeats_ + 1) held_.push_back(&*found);
    return false;
  }

  // Counts one more line against the cap; false once the cap is passed.
  bool WithinCap() {
    if (lines_ < max_lines_) {
      ++lines_;
      return true;
    }
    passed_ = true;
    return false;
  }
  bool CapPassed() const { return passed_; }

  std::string CapMessage() const {
    return "Too many log lines: " + what_ + " may write at most " + Grouped(max_lines_);
  }

  // The lines held back, each with the count of its repeats that were not written.
  std::vector<std::pair<std::string, Priority>> Summaries() const {
    std::vector<std::pair<std::string, Priority>> lines;
    lines.reserve(held_.size());
    for (const auto* entry : held_) {
      const std::size_t left_out = entry->second.count - shown_repeats_;
      lines.emplace_back(entry->first.substr(sizeof(int)) + " ... and " + Grouped(left_out) +
                             " more like it",
                         entry->second.priority);
    }
    return lines;
  }

 private:
  const std::size_t shown_repeats_;
  const std::size_t max_lines_;
  const std::string what_;
  std::size_t lines_ = 0;
  bool passed_ = false;
  std::size_t tracked_bytes_ = 0;
  std::unordered_map<std::string, Seen> seen_;
  std::vector<const std::pair<const std::string, Seen>*> held_;
};

Logger::Logger() = default;
Logger::~Logger() = default;

void Logger::WriteLine(std::string message, Priority priority) {
  // Past the cap a line costs only this count; the work that asks for it learns of the cap when
  // it looks (CollapseCapPassed).
  if (collapse_ != nullptr && !collapse_->WithinCap()) return;
  const std::string text = EscapeLogText(std::move(message));
  if (collapse_ != nullptr && !collapse_->Admit(text, priority)) return;
  Emit(text, priority);
}

void Logger::Emit(const std::string& text, Priority priority) {
  WriteStandardError(text);
  for (const auto& [name, listener] : listeners_) {
    listener(text, priority);
  }
}

void Logger::WriteStandardError(const std::string& text) {
  if (!stderr_open_) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  if (std::ferror(stderr)) {
    // Nobody reads it any more (the pipe's reader is gone, so the write failed with EPIPE: the
    // program ignores SIGPIPE) or it was closed: the listeners still get every line.
    if (errno == EPIPE || errno == EBADF) stderr_open_ = false;
    std::clearerr(stderr);
  }
}

void Logger::AttachListener(std::string name, Listener listener) {
  listeners_[std::move(name)] = std::move(listener);
}

void Logger::DetachListener(std::string name) { listeners_.erase(name); }

void Logger::BeginCollapse(std::size_t shown_repeats, std::size_t max_lines,
                           const std::string& what) {
  if (collapse_depth_++ == 0) collapse_ = std::make_unique<Collapse>(shown_repeats, max_lines, what);
}

void Logger::EndCollapse() {
  if (collapse_depth_ == 0 || --collapse_depth_ > 0) return;
  const std::unique_ptr<Collapse> ended = std::move(collapse_);
  for (const auto& [text, priority] : ended->Summaries()) Emit(text, priority);
}

bool Logger::CollapseCapPassed() const { return collapse_ != nullptr && collapse_->CapPassed(); }

std::string Logger::CollapseCapMessage() const {
  return collapse_ == nullptr ? std::string() : collapse_->CapMessage();
}
