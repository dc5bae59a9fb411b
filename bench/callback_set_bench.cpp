// CallbackSet::Invoke against the plain loop it replaces: a std::vector of (receiver, member
// function) pairs called in order. Both call through a run-time member-function pointer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "callback_set.h"

namespace {

// Each handler changes a field, so no call does nothing. OnOther has OnValue's signature but is a
// distinct member function, which gives BM_CallbackSetAddRemove a second entry on a receiver that
// already holds one.
struct Receiver {
  long sum = 0;
  std::size_t length = 0;
  void OnValue(int value) { sum += value; }
  void OnName(std::string name) { length += name.size(); }
  void OnOther(int value) { sum -= value; }
};

// Every receiver's OnValue is registered once, so one Invoke makes count calls. Items processed is
// iterations times count: 5,000 iterations at Arg(1000) report 5,000,000 calls.
void BM_CallbackSetInvoke(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(count);
  CallbackSet<int> set;
  for (Receiver& receiver : receivers) set.Add(&receiver, &Receiver::OnValue);
  int value = 1;
  for (auto _ : state) {
    set.Invoke(value);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(receivers.data());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_PlainLoop(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(count);
  using Method = void (Receiver::*)(int);
  std::vector<std::pair<Receiver*, Method>> entries;
  for (Receiver& receiver : receivers) entries.emplace_back(&receiver, &Receiver::OnValue);
  Method method = &Receiver::OnValue;
  benchmark::DoNotOptimize(method);  // keep the calls indirect, as in the set
  // The entries were built with the literal pointer. Overwriting them with the value passed
  // through DoNotOptimize hides which function is called, so the compiler cannot turn the loop
  // into direct or inlined calls.
  for (auto& entry : entries) entry.second = method;
  int value = 1;
  for (auto _ : state) {
    for (const auto& entry : entries) (entry.first->*entry.second)(value);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(receivers.data());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_CallbackSetInvokeString(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(count);
  CallbackSet<std::string> set;
  for (Receiver& receiver : receivers) set.Add(&receiver, &Receiver::OnName);
  // At 55 characters the name exceeds the small-string buffer of the common standard libraries, so
  // each copy into OnName's by-value parameter allocates.
  const std::string name = "a scene object name longer than the small-string buffer";
  for (auto _ : state) {
    set.Invoke(name);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_PlainLoopString(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(count);
  using Method = void (Receiver::*)(std::string);
  Method method = &Receiver::OnName;
  benchmark::DoNotOptimize(method);
  std::vector<std::pair<Receiver*, Method>> entries;
  for (Receiver& receiver : receivers) entries.emplace_back(&receiver, method);
  const std::string name = "a scene object name longer than the small-string buffer";
  for (auto _ : state) {
    for (const auto& entry : entries) (entry.first->*entry.second)(name);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

// Adding and removing one receiver among others: the cost of a widget binding to a property.
void BM_CallbackSetAddRemove(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Receiver> receivers(count);
  CallbackSet<int> set;
  for (Receiver& receiver : receivers) set.Add(&receiver, &Receiver::OnValue);
  // count / 2 is index 0 for Arg(1), 5 for Arg(10) and 500 for Arg(1000). That receiver already
  // holds an OnValue entry, so the OnOther entry is a second one for it.
  Receiver* middle = &receivers[count / 2];  // a second entry in the middle of the set
  for (auto _ : state) {
    set.Add(middle, &Receiver::OnOther);
    set.Remove(middle, &Receiver::OnOther);
  }
  // No items are reported, so the time shown is per Add and Remove pair.
  benchmark::DoNotOptimize(set.Size());
}

}  // namespace

// All five benchmarks take the same receiver counts, so each set benchmark lines up with its
// plain-loop counterpart at 1, 10 and 1000 entries.
BENCHMARK(BM_CallbackSetInvoke)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_PlainLoop)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_CallbackSetInvokeString)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_PlainLoopString)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_CallbackSetAddRemove)->Arg(1)->Arg(10)->Arg(1000);

BENCHMARK_MAIN();
