#pragma once

// What the import helpers' mains share: their command line's limits, applying those limits
// before anything else is done, writing to the editor and ending with a failure of their own.
//
//   <program> <kind> <memory bytes> <cpu seconds> -- <arguments...>
//
// Include it once, in a helper's main file: it defines the sanitizer's default options.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resource/import_helper.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_HELPER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_HELPER_ASAN 1
#endif
#endif

#ifdef VORLA_HELPER_ASAN
// AddressSanitizer reserves terabytes of address space for its shadow memory, so RLIMIT_AS would
// stop it from starting. A sanitized helper caps its resident memory through the sanitizer
// instead (it dies when over the cap; the editor passes its cap in ASAN_OPTIONS, which comes on
// top of these defaults), and leaves the leak check to the editor's own tests: the decoding
// libraries' failure paths are not ours to audit.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:hard_rss_limit_mb=4096";
}
#endif

namespace HelperMain {

inline bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

inline bool WriteAll(int fd, const std::string& bytes) {
  return WriteAll(fd, bytes.data(), bytes.size());
}

// A whole decimal number, digits only.
inline bool ParseNumber(const char* text, unsigned long long* value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

// Ends the helper with its own failure: the editor reports the text.
[[noreturn]] inline void Refuse(const std::string& text) {
  WriteAll(1, ImportHelper::kFailure + text.substr(0, ImportHelper::kMaxFailureLength));
  ::_exit(ImportHelper::kFailureExitStatus);
}

inline void Limit(int resource, const char* what, rlim_t soft, rlim_t hard) {
  struct rlimit limit;
  limit.rlim_cur = soft;
  limit.rlim_max = hard;
  if (::setrlimit(resource, &limit) != 0)
    Refuse(std::string("cannot set the ") + what + " limit: " + std::strerror(errno));
}

// The processor time each file may use, and the hard limit over all of them (0: no limit).
inline rlim_t file_cpu_seconds = 0;
inline rlim_t cpu_hard_limit = 0;

// Reads the limits of the command line and applies them; false, with nothing applied, for a
// command line of another shape (the helper then ends with status 2). A limit that cannot be
// set ends the helper with its failure. A helper that reads `files` files one after another
// renews the processor-time limit before each (RenewProcessorTime); its hard limit then allows
// for all of them.
inline bool ApplyCommandLineLimits(int argc, char** argv, unsigned long long files = 1) {
  unsigned long long memory = 0;
  unsigned long long cpu = 0;
  if (argc < 5 || !ParseNumber(argv[2], &memory) || !ParseNumber(argv[3], &cpu) ||
      std::strcmp(argv[4], "--") != 0)
    return false;
  // The helper runs in a process group of its own, out of reach of a terminal's signals: it
  // ends when the editor does, however the editor ends.
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(2);
  // A crash on a hostile file leaves no core file behind.
  Limit(RLIMIT_CORE, "core file", 0, 0);
#ifndef VORLA_HELPER_ASAN
  if (memory > 0)
    Limit(RLIMIT_AS, "memory", static_cast<rlim_t>(memory), static_cast<rlim_t>(memory));
#endif
  // SIGXCPU at the soft limit; the hard limit, a second later for each file, kills outright.
  if (cpu > 0) {
    files = std::max(files, 1ull);
    const unsigned long long most = (static_cast<unsigned long long>(RLIM_INFINITY) - 1) / 2;
    const unsigned long long per_file = std::min(cpu, most);
    const unsigned long long hard =
        per_file + 1 > most / files ? most : (per_file + 1) * files;
    file_cpu_seconds = static_cast<rlim_t>(per_file);
    cpu_hard_limit = static_cast<rlim_t>(hard);
    Limit(RLIMIT_CPU, "processor time", static_cast<rlim_t>(per_file), cpu_hard_limit);
  }
  return true;
}

// Gives the next file the whole processor-time limit: the soft limit becomes the time used so
// far, rounded up to a whole second, plus the limit (within the hard limit set at the start).
inline void RenewProcessorTime() {
  if (file_cpu_seconds == 0) return;
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return;
  const double used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const rlim_t soft = std::min(static_cast<rlim_t>(std::ceil(used)) + file_cpu_seconds,
                               cpu_hard_limit - 1);
  struct rlimit limit;
  limit.rlim_cur = soft;
  limit.rlim_max = cpu_hard_limit;
  // Lowering or raising the soft limit within the hard one is always allowed.
  ::setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace HelperMain
