#pragma once

#include <vector>

// Listener for property tests: records every value a callback set hands it, in order.
template <typename T>
struct ValueRecorder {
  std::vector<T> values;
  void On(T value) { values.push_back(value); }
};
