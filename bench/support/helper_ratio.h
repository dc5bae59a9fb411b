#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <ratio>

#include "support/paired_times.h"

// This process's processor time so far, in seconds.
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The processor time of the children this process has waited for, in seconds.
inline double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times one import in this process against the same import through a helper process, in the
// same iterations, and reports both times ("in_process_ms", "helper_ms"), their ratio, and the
// ratio of processor time, the helper's own counted with its parent's ("cpu_ratio"). `check`
// looks at each result.
template <typename InProcess, typename ThroughHelper, typename Check>
void ReportHelperAgainstInProcess(benchmark::State& state, InProcess in_process,
                                  ThroughHelper through_helper, Check check) {
  using Clock = std::chrono::steady_clock;
  Clock::duration baseline_time{};
  Clock::duration helper_time{};
  double baseline_cpu = 0;
  double helper_cpu = 0;
  for (auto _ : state) {
    const double cpu_start = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    auto baseline = in_process();
    const Clock::time_point middle = Clock::now();
    const double cpu_middle = ProcessCpuSeconds();
    const double children_middle = ChildrenCpuSeconds();
    auto isolated = through_helper();
    const Clock::time_point end = Clock::now();
    baseline_cpu += cpu_middle - cpu_start;
    helper_cpu += ProcessCpuSeconds() - cpu_middle + ChildrenCpuSeconds() - children_middle;
    check(*baseline);
    check(*isolated);
    baseline_time += middle - start;
    helper_time += end - middle;
  }
  ReportPairedTimes<std::milli>(state, "in_process_ms", baseline_time, "helper_ms", helper_time);
  state.counters["cpu_ratio"] = baseline_cpu > 0 ? helper_cpu / baseline_cpu : 0.0;
}
