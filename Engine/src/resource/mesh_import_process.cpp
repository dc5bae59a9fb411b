#include "resource/mesh_import_process.h"

#include "file_io_exception.h"
#include "safe_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_ADDRESS_SANITIZER 1
#endif
#endif

namespace MeshImportProcess {
namespace {

std::mutex limits_mutex;
Limits limits;

using Clock = std::chrono::steady_clock;

FileIOException Failure(const std::string& path, const std::string& reason,
                        const char* kind = "mesh") {
  return FileIOException("Failed to import " + std::string(kind) + " \"" + path + "\": " +
                         reason);
}

// Closes a descriptor however the import ends.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Waits for the child, killing it first when `kill_first`; returns its wait status.
int Reap(pid_t pid, bool kill_first) {
  if (kill_first) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Kills and reaps the child unless it was reaped already.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) Reap(pid_, true);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The wait status once the child has ended; kills it when it is still running at `deadline`.
  int Wait(Clock::time_point deadline, bool* timed_out) {
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (done < 0 && errno != EINTR) break;
      if (Clock::now() >= deadline) {
        *timed_out = true;
        status = Reap(pid_, true);
        break;
      }
      ::usleep(1000);
    }
    pid_ = -1;
    return status;
  }

  // Kills and reaps at once.
  int Kill() {
    const int status = Reap(pid_, true);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// The largest message the helper can send: every array at its cap.
constexpr std::size_t kMaxMessage = 64 + std::size_t{MeshWire::kMaxVertices} * 11 * sizeof(float) +
                                    std::size_t{MeshWire::kMaxIndices} * sizeof(std::uint32_t);

std::string Seconds(double seconds) {
  const double rounded = std::round(seconds * 10) / 10;
  std::string text = std::to_string(rounded);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + (text == "1" ? " second" : " seconds");
}

}  // namespace

Limits GetLimits() {
  std::lock_guard<std::mutex> lock(limits_mutex);
  return limits;
}

void SetLimits(const Limits& new_limits) {
  std::lock_guard<std::mutex> lock(limits_mutex);
  limits = new_limits;
}

std::string HelperPath() { return HelperPath(kHelperName); }

std::string HelperPath(const char* name) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return name;
  std::string exe(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = exe.find_last_of('/');
  return (slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) + name;
}

MeshArrays Import(const std::string& path) {
  // A FIFO, a device or an oversized file fails here at once, before any process starts.
  try {
    SafeFile::Check(path, SafeFile::Kind::Mesh);
  } catch (const SafeFile::Error& e) {
    throw Failure(path, e.reason());
  }
  HelperRun run;
  run.max_answer = kMaxMessage;
  const std::string bytes = RunHelper(path, run);

  MeshArrays arrays;
  std::string error;
  std::string problem;
  try {
    if (!MeshWire::Decode(bytes, &arrays, &error, &problem))
      throw Failure(path, "invalid result from the import helper (" + problem + ")");
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory while reading the import helper's result");
  }
  if (!error.empty()) throw FileIOException(error);
  return arrays;
}

std::string RunHelper(const std::string& path, const HelperRun& run) {
  const auto Failure = [&run](const std::string& file, const std::string& reason) {
    return MeshImportProcess::Failure(file, reason, run.kind);
  };
  const Limits used = GetLimits();
  const std::string helper = HelperPath(run.program);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw Failure(path, std::string("cannot create a pipe: ") + std::strerror(errno));
  Descriptor read_end{ends[0]};
  Descriptor write_end{ends[1]};
  // A larger pipe means fewer switches between the two processes for a big mesh; the default
  // size serves when the system refuses.
  ::fcntl(write_end.fd, F_SETPIPE_SZ, 1 << 20);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, 1);
  // The helper starts with default signal handling, whatever this process ignores or blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const std::string memory = std::to_string(used.memory_bytes);
  const std::string cpu = std::to_string(used.cpu_seconds);
  std::vector<char*> argv = {const_cast<char*>(helper.c_str()), const_cast<char*>(memory.c_str()),
                             const_cast<char*>(cpu.c_str())};
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  for (const char* last : {"--", path.c_str()}) argv.push_back(const_cast<char*>(last));
  argv.push_back(nullptr);
  // The environment as it is, but under AddressSanitizer with the memory cap as the sanitizer's
  // resident limit, since RLIMIT_AS cannot hold there.
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    environment.emplace_back(*entry);
#ifdef VORLA_ADDRESS_SANITIZER
  const std::string rss_limit =
      "hard_rss_limit_mb=" + std::to_string(std::max<std::uint64_t>(used.memory_bytes >> 20, 1));
  bool found = false;
  for (std::string& entry : environment) {
    if (entry.rfind("ASAN_OPTIONS=", 0) != 0) continue;
    entry += ":" + rss_limit;
    found = true;
  }
  if (!found) environment.push_back("ASAN_OPTIONS=" + rss_limit);
#endif
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
    throw Failure(path, "cannot start the import helper \"" + helper + "\": " +
                            std::strerror(spawned));
  Child child(pid);
  ::close(write_end.fd);
  write_end.fd = -1;

  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(used.wall_seconds));
  const auto timed_out_failure = [&]() {
    return Failure(path, "the import took longer than " + Seconds(used.wall_seconds));
  };

  std::string bytes;
  try {
    std::vector<char> chunk(1 << 20);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              Clock::now());
      if (left.count() <= 0) {
        child.Kill();
        throw timed_out_failure();
      }
      pollfd ready{read_end.fd, POLLIN, 0};
      const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(),
                                                                                 INT_MAX)));
      if (polled < 0 && errno != EINTR)
        throw Failure(path, std::string("cannot wait for the import helper: ") +
                                std::strerror(errno));
      if (polled <= 0) continue;
      const ssize_t count = ::read(read_end.fd, chunk.data(), chunk.size());
      if (count < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        throw Failure(path, std::string("cannot read the import helper's result: ") +
                                std::strerror(errno));
      }
      if (count == 0) break;
      if (bytes.size() + static_cast<std::size_t>(count) > run.max_answer) {
        child.Kill();
        throw Failure(path, std::string("the import helper sent more than any ") + run.kind +
                                " can hold");
      }
      bytes.append(chunk.data(), static_cast<std::size_t>(count));
      if (run.answer_size != nullptr && bytes.capacity() < run.max_answer) {
        const std::size_t expected = run.answer_size(bytes);
        if (expected > bytes.capacity()) bytes.reserve(std::min(expected, run.max_answer));
      }
    }
  } catch (const std::bad_alloc&) {
    child.Kill();
    throw Failure(path, "out of memory while reading the import helper's result");
  }

  bool timed_out = false;
  const int status = child.Wait(deadline, &timed_out);
  if (timed_out) throw timed_out_failure();
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU)
      throw Failure(path, "the import took longer than its limit of " +
                              Seconds(used.cpu_seconds) + " of processor time");
    if (signal == SIGKILL)
      throw Failure(path, "the import helper was killed (out of processor time or memory)");
    const char* name = ::strsignal(signal);
    throw Failure(path, std::string("the ") + run.library + " crashed on this file (signal " +
                            std::to_string(signal) + ", " + (name != nullptr ? name : "?") + ")");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure(path, "the import helper failed with exit status " +
                            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  return bytes;
}

}  // namespace MeshImportProcess
