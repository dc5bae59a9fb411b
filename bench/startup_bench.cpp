// Start-up of the editor to its first shown frame next to a minimal program showing the same
// four views in the same format (support/startup_baseline.cpp), both started as processes, in
// turn and in alternating order within every repetition. Each runs with a probe preloaded
// (support/first_frame_probe.cpp) that notes the monotonic clock and the peak resident memory
// when the first OpenGL view has shown a frame, then ends the program.
//
// The time of each side is from just before the process is spawned to that frame. Counters:
// "editor_ms", "baseline_ms" and their "ratio"; "editor_MiB", "baseline_MiB" (peak resident
// memory at the first frame) and "memory_ratio". Run under a display, Release build, with
// --benchmark_repetitions=8 or more: the aggregates then give each counter's median, and its
// spread as the standard deviation and the lowest and highest repetition ("_min", "_max").
//
// A program that shows no frame within kNoFrameSeconds (far above any start-up, even under the
// sanitizers on a loaded machine) is stopped with all it started, the run fails naming it, and
// the last lines it wrote are shown.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kNoFrameSeconds = 120;

struct Start {
  double seconds = 0;     // spawn to the first shown frame
  double peak_kib = 0;    // peak resident memory then
  bool ok = false;
  std::string problem;    // why there is no figure
};

// Set when a run failed, so that the program ends with a failure.
bool failed = false;

long long MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string TemporaryPath(const char* what) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorla_" + what + "_" +
         std::to_string(getpid());
}

// The last lines of a file, for a failure's message.
std::string LastLines(const std::string& path, std::size_t count) {
  std::ifstream in(path);
  std::deque<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (lines.size() > count) lines.pop_front();
  }
  std::string text;
  for (const std::string& line : lines) text += "    " + line + "\n";
  return text;
}

// Waits for the process for at most `seconds`; false when it still runs then.
bool WaitFor(pid_t pid, int seconds, int* status) {
  const long long end = MonotonicNanos() + seconds * 1000000000LL;
  while (true) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (MonotonicNanos() >= end) return false;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// Runs the program to its first frame; its output goes to a file that is shown when it fails.
Start Run(const char* program) {
  Start start;
  const std::string report = TemporaryPath("first_frame");
  const std::string output = TemporaryPath("first_frame_output");
  std::remove(report.c_str());
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LD_PRELOAD=", 11) == 0) continue;
    if (std::strncmp(*e, "VORLA_FIRST_FRAME_REPORT=", 25) == 0) continue;
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0) continue;
    env_text.push_back(*e);
  }
  env_text.push_back(std::string("LD_PRELOAD=") + VORLA_FIRST_FRAME_PROBE);
  env_text.push_back("VORLA_FIRST_FRAME_REPORT=" + report);
  if (VORLA_SANITIZED) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The probe is loaded before the sanitizer's runtime, and the frame ends the program at once.
    env_text.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                       ":verify_asan_link_order=0:detect_leaks=0");
  }
  std::vector<char*> env;
  for (std::string& text : env_text) env.push_back(&text[0]);
  env.push_back(nullptr);
  std::string path(program);
  char* argv[] = {&path[0], nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // A group of its own, so that a program that is stopped takes whatever it started along.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const long long begin = MonotonicNanos();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, &attributes, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    start.problem = std::string("cannot start ") + program + ": " + std::strerror(spawned);
    return start;
  }
  int status = 0;
  const bool ended = WaitFor(pid, kNoFrameSeconds, &status);
  if (!ended) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::ifstream in(report);
  long long frame = 0;
  long peak = 0;
  if (in >> frame >> peak && frame > begin) {
    start.seconds = static_cast<double>(frame - begin) * 1e-9;
    start.peak_kib = static_cast<double>(peak);
    start.ok = true;
  } else {
    start.problem = std::string(program) +
                    (ended ? " ended without showing a frame"
                           : " showed no frame within " + std::to_string(kNoFrameSeconds) +
                                 " s and was stopped") +
                    "; the last it wrote:\n" + LastLines(output, 20);
  }
  std::remove(report.c_str());
  std::remove(output.c_str());
  return start;
}

void BM_StartupRatio(benchmark::State& state) {
  double editor = 0, baseline = 0, editor_kib = 0, baseline_kib = 0;
  bool editor_first = false;
  for (auto _ : state) {
    Start e, b;
    if (editor_first) {
      e = Run(VORLA_EDITOR_EXE);
      b = Run(VORLA_STARTUP_BASELINE_EXE);
    } else {
      b = Run(VORLA_STARTUP_BASELINE_EXE);
      e = Run(VORLA_EDITOR_EXE);
    }
    editor_first = !editor_first;
    if (!e.ok || !b.ok) {
      const std::string& problem = !e.ok ? e.problem : b.problem;
      std::fprintf(stderr, "%s", problem.c_str());
      state.SkipWithError(!e.ok ? "the editor showed no frame" : "the baseline showed no frame");
      failed = true;
      return;
    }
    state.SetIterationTime(e.seconds);
    editor += e.seconds;
    baseline += b.seconds;
    editor_kib += e.peak_kib;
    baseline_kib += b.peak_kib;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["editor_ms"] = 1e3 * editor / n;
  state.counters["baseline_ms"] = 1e3 * baseline / n;
  state.counters["ratio"] = baseline > 0 ? editor / baseline : 0.0;
  state.counters["editor_MiB"] = editor_kib / n / 1024.0;
  state.counters["baseline_MiB"] = baseline_kib / n / 1024.0;
  state.counters["memory_ratio"] = baseline_kib > 0 ? editor_kib / baseline_kib : 0.0;
}

double Lowest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double Highest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

BENCHMARK(BM_StartupRatio)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4)
    ->ComputeStatistics("min", Lowest)
    ->ComputeStatistics("max", Highest);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failed ? 1 : 0;
}
