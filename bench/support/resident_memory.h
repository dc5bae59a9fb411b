#pragma once

#include <unistd.h>

#include <cstdio>

// The process's resident memory, read from /proc/self/statm; 0 when it cannot be read.
inline double ResidentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

inline double ResidentMiB() { return ResidentBytes() / (1024.0 * 1024.0); }

// The process's peak resident memory (VmHWM of /proc/self/status) in bytes; 0 when unknown.
inline double PeakResidentBytes() {
  double peak_kib = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      long value = 0;
      if (std::sscanf(line, "VmHWM: %ld", &value) == 1) peak_kib = static_cast<double>(value);
    }
    std::fclose(status);
  }
  return peak_kib * 1024.0;
}

// Starts the peak over from the present resident memory; false when the kernel refuses.
inline bool ResetPeakResident() {
  FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return false;
  const bool written = std::fputs("5", refs) >= 0;
  return std::fclose(refs) == 0 && written;
}
