#pragma once

// Reporting two totals timed side by side in one benchmark loop: a baseline and the work
// compared with it.
#include <benchmark/benchmark.h>

#include <chrono>

// Sets the mean time per iteration of each total, in units of `Period` (std::micro for "_us"
// counters, std::milli for "_ms"), and `ratio_name` to compared / baseline (0 when the baseline
// took no time).
template <typename Period>
void ReportPairedTimes(benchmark::State& state, const char* baseline_name,
                       std::chrono::steady_clock::duration baseline, const char* compared_name,
                       std::chrono::steady_clock::duration compared,
                       const char* ratio_name = "ratio") {
  const double iterations = static_cast<double>(state.iterations());
  const auto mean = [iterations](std::chrono::steady_clock::duration total) {
    return std::chrono::duration<double, Period>(total).count() / iterations;
  };
  state.counters[baseline_name] = mean(baseline);
  state.counters[compared_name] = mean(compared);
  state.counters[ratio_name] =
      baseline.count() > 0
          ? static_cast<double>(compared.count()) / static_cast<double>(baseline.count())
          : 0.0;
}
