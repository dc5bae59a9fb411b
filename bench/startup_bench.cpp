// Start-up of the editor to its first shown frame next to a minimal program showing the same
// four views in the same format (support/startup_baseline.cpp), both started as processes, in
// turn and in alternating order within every repetition. Each runs with a probe preloaded
// (support/first_frame_probe.cpp) that notes the monotonic clock and the peak resident memory
// when the first OpenGL view has shown a frame, then ends the program.
//
// The time of each side is from just before the process is spawned to that frame. Counters:
// "editor_ms", "baseline_ms" and their "ratio"; "editor_MiB", "baseline_MiB" (peak resident
// memory at the first frame) and "memory_ratio". Run under a display, Release build, with
// --benchmark_repetitions=5 or more.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Start {
  double seconds = 0;     // spawn to the first shown frame
  double peak_kib = 0;    // peak resident memory then
  bool ok = false;
};

long long MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string ReportPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorla_first_frame_" +
         std::to_string(getpid());
}

// Runs the program to its first frame; its output goes nowhere.
Start Run(const char* program) {
  Start start;
  const std::string report = ReportPath();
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
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const long long begin = MonotonicNanos();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return start;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(report);
  long long frame = 0;
  long peak = 0;
  if (in >> frame >> peak && frame > begin) {
    start.seconds = static_cast<double>(frame - begin) * 1e-9;
    start.peak_kib = static_cast<double>(peak);
    start.ok = true;
  }
  std::remove(report.c_str());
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
      state.SkipWithError(!e.ok ? "the editor showed no frame" : "the baseline showed no frame");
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

BENCHMARK(BM_StartupRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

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
  return 0;
}
