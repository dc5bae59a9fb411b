#include "resource/import_helper.h"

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
#include <new>
#include <thread>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VORLA_ADDRESS_SANITIZER) || defined(__SANITIZE_UNDEFINED__)
#define VORLA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(undefined_behavior_sanitizer)
#define VORLA_SANITIZED 1
#endif
#endif

namespace ImportHelper {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProgressInterval(100);
constexpr std::size_t kChunk = 1 << 20;

std::size_t peak_alive = 0;

Clock::duration ToDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Helpers that were killed but could not be reaped in time: reaped later, when they can be.
std::vector<pid_t> abandoned;

void ReapAbandoned() {
  for (std::size_t i = 0; i < abandoned.size();) {
    int status = 0;
    const pid_t done = ::waitpid(abandoned[i], &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    abandoned.erase(abandoned.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Kills the helper's process group, and so whatever it started. Its pid, and so the group's
// id, stays taken until it is reaped: this never reaches a stranger.
void KillGroup(pid_t pid) {
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

// One started helper of a Run.
struct Child {
  Job* job = nullptr;            // re-pointed whenever the Run's job list grows
  std::size_t index = 0;         // the job's place in that list
  pid_t pid = -1;
  int fd = -1;                   // the answer pipe's read end; -1 once it reached its end
  Clock::time_point deadline;
  std::size_t answered = 0;      // the sink's Answered() when the deadline was last set
  bool status_read = false;      // the first byte of the output has come
  bool answering = false;        // ... and it was kAnswer
  std::string failure_text;      // the helper's own failure text after kFailure
  std::string refused;           // set when the output was refused; the child is then killed
  bool out_of_memory = false;    // ... because this process ran out of memory taking it
  // Once its group was killed: whether for its time, and when (to give up reaping it).
  bool killed = false;
  bool timed_out = false;
  Clock::time_point killed_at;
  bool followed_up = false;      // its sink's Ended was called when it was killed
};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts the helper for `job`; false with `job.failure` set when it cannot be started.
bool Start(Job& job, Child* child) {
  std::string problem;
  const std::string helper = HelperPathFrom("/proc/self/exe", job.request.program, &problem);
  if (helper.empty()) {
    job.failure = problem;
    return false;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    job.failure = std::string("cannot create a pipe for the import helper: ") +
                  std::strerror(errno);
    return false;
  }
  // A larger pipe means fewer switches between the two processes for a big answer; the default
  // size serves when the system refuses. The read end never blocks: what a helper left in the
  // pipe is read up to where it ends once the helper has gone.
  ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);

  // 0 from /dev/null, 1 the pipe, 2 inherited; everything from 3 on is closed in the child,
  // whether or not whoever started this process marked it close-on-exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int action_error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (action_error == 0) action_error = posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  if (action_error == 0) action_error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The helper starts with default signal handling, whatever this process ignores or blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A process group of its own: a time-out kills whatever the helper started along with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  const Limits& limits = job.request.limits;
  std::vector<std::string> words = {helper, job.request.kind, std::to_string(limits.memory_bytes),
                                    std::to_string(limits.cpu_seconds), "--"};
  words.insert(words.end(), job.request.arguments.begin(), job.request.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment = HelperEnvironment(environ);
#ifdef VORLA_ADDRESS_SANITIZER
  // RLIMIT_AS cannot hold under AddressSanitizer: the memory cap becomes its resident limit.
  const std::string rss_limit =
      "hard_rss_limit_mb=" + std::to_string(std::max<std::uint64_t>(limits.memory_bytes >> 20, 1));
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
      action_error != 0
          ? action_error
          : posix_spawn(&pid, helper.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    job.failure = "cannot start the import helper \"" + helper + "\": " + std::strerror(spawned);
    return false;
  }
  child->job = &job;
  child->pid = pid;
  child->fd = ends[0];
  child->deadline = Clock::now() + ToDuration(limits.wall_seconds);
  return true;
}

// Passes bytes of the helper's output on: the status byte, then the answer or failure text.
void Take(Child& child, const char* data, std::size_t size) {
  if (size == 0 || !child.refused.empty()) return;
  if (!child.status_read) {
    child.status_read = true;
    if (data[0] == kAnswer) {
      child.answering = true;
    } else if (data[0] != kFailure) {
      child.refused = "no answer header";
      return;
    }
    ++data;
    --size;
  }
  if (child.answering) {
    std::string problem;
    if (!child.job->sink->Append(data, size, &problem))
      child.refused = problem.empty() ? "refused" : problem;
  } else {
    if (child.failure_text.size() + size > kMaxFailureLength) {
      child.refused = "failure text too long";
      return;
    }
    child.failure_text.append(data, size);
  }
}

// Why a child was killed, as its job's failure; empty when it was not.
std::string KilledReason(const Child& child) {
  if (child.timed_out)
    return "the import took longer than " + Seconds(child.job->request.limits.wall_seconds);
  if (child.out_of_memory) return "out of memory while reading the import helper's answer";
  if (!child.refused.empty()) return "the helper's answer is malformed (" + child.refused + ")";
  return {};
}

// Sets the job's outcome once its helper has ended with `status`.
void Conclude(Child& child, int status) {
  Job& job = *child.job;
  const Limits& limits = job.request.limits;
  job.failure = KilledReason(child);
  job.over_time = child.timed_out;
  if (!job.failure.empty()) return;
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) {
      job.failure = "the import took longer than its limit of " + Seconds(limits.cpu_seconds) +
                    " of processor time";
      job.over_time = true;
    } else if (signal == SIGKILL) {
      job.failure = "the import helper was killed (out of processor time or memory)";
    } else {
      const char* name = ::strsignal(signal);
      job.failure = "the import helper crashed on this file (signal " + std::to_string(signal) +
                    ", " + (name != nullptr ? name : "?") + ")";
    }
    return;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kFailureExitStatus && child.status_read && !child.answering &&
      !child.failure_text.empty()) {
    job.failure = "the import helper could not work: " + child.failure_text;
    return;
  }
  if (code != 0) {
    job.failure = "the import helper failed with exit status " + std::to_string(code);
    return;
  }
  if (!child.answering) {
    job.failure = "the helper's answer is malformed (" +
                  std::string(child.status_read ? "a failure text with exit status 0"
                                                : "no answer") +
                  ")";
    return;
  }
  std::string problem;
  if (!job.sink->Finish(&problem))
    job.failure = "the helper's answer is malformed (" + problem + ")";
}

// Kills the child's group (its output is not wanted any more) and notes why and when.
void Kill(Child& child, bool timed_out) {
  KillGroup(child.pid);
  CloseFd(child.fd);
  child.killed = true;
  child.timed_out = timed_out;
  child.killed_at = Clock::now();
}

// Reaps a killed child if it has ended; true once its job has its outcome: reaped, a failed
// wait, or, `kReapSeconds` after the kill, left to the system (it stays in `abandoned`).
bool TryReap(Child& child, Clock::time_point now) {
  int status = 0;
  const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
  if (done == child.pid) {
    Conclude(child, status);
    return true;
  }
  if (done < 0 && errno != EINTR) {
    child.job->failure = std::string("cannot wait for the import helper: ") + std::strerror(errno);
    return true;
  }
  if (now - child.killed_at < ToDuration(kReapSeconds)) return false;
  abandoned.push_back(child.pid);
  const std::string reason = KilledReason(child);
  child.job->failure = (reason.empty() ? std::string("the import was stopped") : reason) +
                       ", and its helper did not end within " + Seconds(kReapSeconds) +
                       " of being killed";
  child.job->over_time = child.timed_out;
  return true;
}

// Reads what one readable pipe holds; true once it reached its end.
bool Drain(Child& child, std::vector<char>& chunk) {
  for (;;) {
    const ssize_t count = ::read(child.fd, chunk.data(), chunk.size());
    if (count > 0) {
      try {
        Take(child, chunk.data(), static_cast<std::size_t>(count));
      } catch (const std::bad_alloc&) {
        child.refused = "out of memory";
        child.out_of_memory = true;
      }
      // Enough for one turn: the other children get theirs.
      return false;
    }
    if (count == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return false;
    child.refused = std::string("cannot read it: ") + std::strerror(errno);
    return true;
  }
}

// Reads what a helper that has ended left in its pipe, up to the pipe's end or to what was there
// (anything it started may still be writing: that is cut off, and killed next).
void DrainRest(Child& child, std::vector<char>& chunk) {
  int left = ::fcntl(child.fd, F_GETPIPE_SZ);
  if (left <= 0) left = 1 << 20;
  while (child.fd >= 0 && left > 0 && child.refused.empty()) {
    const ssize_t count = ::read(child.fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    left -= static_cast<int>(std::min<ssize_t>(count, left));
    try {
      Take(child, chunk.data(), static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      child.refused = "out of memory";
      child.out_of_memory = true;
    }
  }
}

// 1 when the child has ended (not reaped yet, so its pid and group stay its own), 0 while it
// runs, -1 with errno set when it cannot be waited for.
int HasEnded(const Child& child) {
  siginfo_t info = {};
  if (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno == EINTR ? 0 : -1;
  return info.si_pid == child.pid ? 1 : 0;
}

}  // namespace

std::vector<Job> AnswerSink::Ended(const std::string&, bool) { return {}; }

bool AnswerSink::TakeParts(const std::string&, std::vector<Job>*) { return false; }

bool BlobSink::Append(const char* data, std::size_t size, std::string* problem) {
  if (bytes_.size() + size > cap_) {
    *problem = "more than " + std::to_string(cap_) + " bytes";
    return false;
  }
  bytes_.append(data, size);
  return true;
}

CallbackSet<const Progress&>& ProgressCallbacks() {
  static CallbackSet<const Progress&> callbacks;
  return callbacks;
}

std::size_t Parallelism() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 4);
}

std::size_t PeakAliveOfLastRun() { return peak_alive; }

void Run(std::vector<Job>& jobs) {
  const Clock::time_point begin = Clock::now();
  ReapAbandoned();
  std::vector<Child> children;
  std::vector<char> chunk;
  try {
    chunk.resize(kChunk);
  } catch (const std::bad_alloc&) {
    for (Job& job : jobs) job.failure = "out of memory before the import";
    return;
  }
  // Should anything throw out of the loop (a progress callback), no helper is left behind, and
  // none is waited for: those that cannot be reaped at once are reaped later.
  struct Reaper {
    std::vector<Child>& children;
    ~Reaper() {
      for (Child& child : children) {
        if (!child.killed) KillGroup(child.pid);
        CloseFd(child.fd);
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == 0) abandoned.push_back(child.pid);
      }
    }
  } reaper{children};
  const std::size_t parallel = Parallelism();
  std::size_t next = 0;
  std::size_t finished = 0;
  peak_alive = 0;
  Clock::time_point last_progress = begin;

  const auto progress = [&](bool done) {
    Progress report;
    report.finished = finished;
    report.total = jobs.size();
    report.elapsed_seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    report.done = done;
    if (!children.empty()) {
      const Job& job = *children.front().job;
      report.label = job.sink != nullptr ? job.sink->Reading(job.label) : job.label;
    }
    ProgressCallbacks().Invoke(report);
  };

  // A finished job's sink may hand back files to retry: they join the list (which moves the
  // jobs, so the children are pointed at them again).
  const auto follow_up = [&](Job& job) {
    if (job.sink == nullptr) return;
    std::vector<Job> more = job.sink->Ended(job.failure, job.over_time);
    if (more.empty()) return;
    for (Job& again : more) {
      again.retry = true;
      jobs.push_back(std::move(again));
    }
    for (Child& child : children) child.job = &jobs[child.index];
  };

  while (next < jobs.size() || !children.empty()) {
    while (children.size() < parallel && next < jobs.size()) {
      const std::size_t index = next++;
      Job& job = jobs[index];
      job.failure.clear();
      job.over_time = false;
      const Clock::duration budget = ToDuration(job.request.limits.wall_seconds);
      if (Clock::now() - begin >= (job.retry ? 2 * budget : budget)) {
        job.failure = "not started: the imports before it used up their shared time of " +
                      Seconds(job.request.limits.wall_seconds);
        ++finished;
        continue;
      }
      Child child;
      if (!Start(job, &child)) {
        ++finished;
        continue;
      }
      child.index = index;
      child.deadline = std::min(child.deadline, begin + 2 * budget);
      children.push_back(child);
      peak_alive = std::max(peak_alive, children.size());
    }
    if (children.empty()) continue;

    // Wait for output, the nearest deadline, or a tenth of a second at most: a helper's end is
    // looked for at every turn, since whatever it started may hold its pipe open.
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = now + kProgressInterval;
    std::vector<pollfd> ready;
    std::vector<std::size_t> owner;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Child& child = children[i];
      if (child.killed) {
        wake = std::min(wake, now + std::chrono::milliseconds(5));
        continue;
      }
      wake = std::min(wake, child.deadline);
      if (child.fd < 0) {
        wake = std::min(wake, now + std::chrono::milliseconds(1));
        continue;
      }
      ready.push_back(pollfd{child.fd, POLLIN, 0});
      owner.push_back(i);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
    const int polled = ::poll(ready.data(), ready.size(),
                              static_cast<int>(std::clamp<long long>(wait, 0, 100)));
    if (polled < 0 && errno != EINTR) {
      const std::string reason = std::string("cannot wait for the import helper: ") +
                                 std::strerror(errno);
      for (Child& child : children) {
        if (!child.killed) KillGroup(child.pid);
        CloseFd(child.fd);
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == 0) abandoned.push_back(child.pid);
        child.job->failure = reason;
      }
      finished += children.size();
      children.clear();
      continue;
    }
    for (std::size_t r = 0; polled > 0 && r < ready.size(); ++r) {
      if (ready[r].revents == 0) continue;
      Child& child = children[owner[r]];
      if (Drain(child, chunk)) CloseFd(child.fd);
      // A batch's next file gets a whole limit of its own, within two limits of the Run.
      const std::size_t answered = child.job->sink != nullptr ? child.job->sink->Answered() : 0;
      if (answered != child.answered) {
        child.answered = answered;
        const Clock::duration budget = ToDuration(child.job->request.limits.wall_seconds);
        child.deadline = std::min(Clock::now() + budget, begin + 2 * budget);
      }
    }

    // Children that have ended, whose output was refused, or whose time is up.
    const Clock::time_point after = Clock::now();
    for (std::size_t i = 0; i < children.size();) {
      Child& child = children[i];
      bool concluded = false;
      if (child.killed) {
        concluded = TryReap(child, after);
      } else {
        const int ended = child.refused.empty() ? HasEnded(child) : 0;
        if (ended < 0) {
          // Reaped elsewhere (SIGCHLD ignored): its pid may be another's by now, so it is not
          // killed.
          child.job->failure =
              std::string("cannot wait for the import helper: ") + std::strerror(errno);
          CloseFd(child.fd);
          concluded = true;
        } else if (ended > 0) {
          // The helper has gone, its answer is in the pipe. Whatever it started goes too.
          if (child.fd >= 0) DrainRest(child, chunk);
          KillGroup(child.pid);
          CloseFd(child.fd);
          int status = 0;
          const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
          if (done == child.pid) {
            Conclude(child, status);
            concluded = true;
          } else if (done == 0 || errno == EINTR) {
            // Reaped at a later turn, as a killed child is.
            child.killed = true;
            child.killed_at = after;
          } else {
            child.job->failure =
                std::string("cannot wait for the import helper: ") + std::strerror(errno);
            concluded = true;
          }
        } else if (!child.refused.empty() || after >= child.deadline) {
          Kill(child, child.refused.empty());
          concluded = TryReap(child, after);
          if (!concluded) {
            // The files the helper did not reach need not wait until it is reaped.
            child.job->failure = KilledReason(child);
            child.job->over_time = child.timed_out;
            child.followed_up = true;
            follow_up(*child.job);
          }
        }
      }
      if (!concluded) {
        ++i;
        continue;
      }
      ++finished;
      Job& ended_job = *child.job;
      const bool followed_up = child.followed_up;
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
      if (!followed_up) follow_up(ended_job);
    }
    // A report names the file being read: once the last helper has ended there is none, and
    // the next report is the end, or a helper is started first.
    if (!children.empty() && after - last_progress >= kProgressInterval) {
      last_progress = after;
      progress(false);
    }
  }
  progress(true);
}

std::string HelperPath(std::string* problem) {
  return HelperPathFrom("/proc/self/exe", kHelperName, problem);
}

std::string HelperPathFrom(const char* executable_link, const std::string& program,
                           std::string* problem) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = ::readlink(executable_link, buffer.data(), buffer.size() - 1);
  if (length <= 0) {
    *problem = std::string("cannot find the import helper: the editor's own path is unknown (") +
               std::strerror(length < 0 ? errno : ENOENT) + ")";
    return {};
  }
  const std::string exe(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = exe.find_last_of('/');
  if (exe[0] != '/' || slash == std::string::npos) {
    *problem = "cannot find the import helper: the editor's own path \"" + exe +
               "\" is not absolute";
    return {};
  }
  return exe.substr(0, slash + 1) + program;
}

std::vector<std::string> HelperEnvironment(char* const* environment) {
  // The XDG folders keep any file a library writes where the editor's own go.
  static const char* const kNames[] = {"PATH",          "HOME",           "TMPDIR",
                                       "TZ",            "LANG",           "LANGUAGE",
                                       "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                       "XDG_STATE_HOME",  "XDG_RUNTIME_DIR"};
#ifdef VORLA_SANITIZED
  static const char* const kSanitizerNames[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                                                "ASAN_SYMBOLIZER_PATH", "LLVM_SYMBOLIZER_PATH"};
#endif
  std::vector<std::string> kept;
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    const std::string name = text.substr(0, equals);
    bool keep = name.rfind("LC_", 0) == 0;
    for (const char* wanted : kNames) keep = keep || name == wanted;
#ifdef VORLA_SANITIZED
    for (const char* wanted : kSanitizerNames) keep = keep || name == wanted;
#endif
    if (keep) kept.push_back(text);
  }
  return kept;
}

std::string Seconds(double seconds) {
  const double rounded = std::round(seconds * 10) / 10;
  std::string text = std::to_string(rounded);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + (text == "1" ? " second" : " seconds");
}

}  // namespace ImportHelper
