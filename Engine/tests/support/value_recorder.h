#pragma once

#include <cstddef>
#include <vector>

// Listeners for tests of callback sets.

// Records every value a callback set hands it, in order.
template <typename T>
struct ValueRecorder {
  std::vector<T> values;
  void On(T value) { values.push_back(value); }
  std::size_t Count() const { return values.size(); }
};

// Counts argument-less notices (a redraw request, a changed program).
struct NoticeCounter {
  void On() { ++count; }
  int count = 0;
};
