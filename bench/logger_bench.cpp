// Cost of one log line with the listener table the editor has at run time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "logger.h"

static void BM_WriteLineOneListener(benchmark::State& state) {
  // Standard error goes to /dev/null so that the terminal is not measured.
  if (std::freopen("/dev/null", "w", stderr) == nullptr) state.SkipWithError("no /dev/null");
  Logger log;
  size_t received = 0;
  log.AttachListener("MainWindow", [&](std::string message, Priority) { received += message.size(); });
  const std::string message = "Current Working Directory: /some/where/bin";
  for (auto _ : state) log.WriteLine(message, Priority::Info);
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_WriteLineOneListener);

BENCHMARK_MAIN();
