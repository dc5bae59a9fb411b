#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "support/resident_memory.h"

// The most resident memory seen while it lives, sampled every millisecond (the kernel's own
// high-water mark cannot be reset everywhere).
class PeakSampler {
 public:
  PeakSampler() : peak_(ResidentMiB()), thread_([this] {
    while (!stop_.load()) {
      const double now = ResidentMiB();
      double seen = peak_.load();
      while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }) {}
  ~PeakSampler() { Stop(); }
  double Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return peak_.load();
  }

 private:
  std::atomic<double> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
