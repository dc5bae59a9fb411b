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
