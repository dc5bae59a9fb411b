#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "callback_set.h"
#include "resource/import_helper.h"
#include "resource/mesh_import_process.h"
#include "stuck_import.h"

// Sets the limits every import uses (MeshImportProcess) for the life of the object, and puts
// back the ones it found.
class ScopedImportLimits {
 public:
  explicit ScopedImportLimits(const ImportHelper::Limits& limits)
      : previous_(MeshImportProcess::GetLimits()) {
    MeshImportProcess::SetLimits(limits);
  }
  ~ScopedImportLimits() { MeshImportProcess::SetLimits(previous_); }
  ScopedImportLimits(const ScopedImportLimits&) = delete;
  ScopedImportLimits& operator=(const ScopedImportLimits&) = delete;

 private:
  ImportHelper::Limits previous_;
};

// The processor time of this process's reaped children so far, in seconds.
inline double ChildrenSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A wall-clock limit for runs in which files that must import share one limit with files that
// hang or loop for ever: twenty times what `import_good_file` (one import of such a file, helper
// and all) takes here and now under the normal limits, in whole seconds, at least 5 and at most
// 30 (the normal limit). A loaded machine slows that import as it slows the ones under the limit, so the good files
// keep a wide margin whatever the load, and the files that hang exceed any limit.
inline double HangLimitSeconds(const std::function<void()>& import_good_file) {
  const auto start = std::chrono::steady_clock::now();
  {
    ScopedImportLimits normal{ImportHelper::Limits{}};
    import_good_file();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return std::clamp(std::ceil(20 * seconds), 5.0, 30.0);
}

// Limits under which the files that hang end after `wall_seconds`; their processor time is not
// what ends them.
inline ImportHelper::Limits HangLimits(double wall_seconds) {
  ImportHelper::Limits limits;
  limits.wall_seconds = wall_seconds;
  limits.cpu_seconds = static_cast<std::uint32_t>(std::ceil(wall_seconds)) + 30;
  return limits;
}

// Puts the stand-in helper (stuck_import.h) in the mesh helper's place for the life of the
// object: imports of files that begin with kStuckMeshText then never end by themselves.
class ScopedStuckImports {
 public:
  ScopedStuckImports() : previous_(MeshImportProcess::GetProgram()) {
    MeshImportProcess::SetProgram(kStuckImportProgram);
  }
  ~ScopedStuckImports() { MeshImportProcess::SetProgram(previous_); }
  ScopedStuckImports(const ScopedStuckImports&) = delete;
  ScopedStuckImports& operator=(const ScopedStuckImports&) = delete;

 private:
  std::string previous_;
};

// Counts the helper runs (ImportHelper::Run) that end while it is alive.
class HelperRuns {
 public:
  HelperRuns()
      : connection_(ImportHelper::ProgressCallbacks().Connect(this, &HelperRuns::OnProgress)) {}
  HelperRuns(const HelperRuns&) = delete;
  HelperRuns& operator=(const HelperRuns&) = delete;
  int count() const { return count_; }

 private:
  void OnProgress(const ImportHelper::Progress& progress) {
    if (progress.done) ++count_;
  }
  int count_ = 0;
  ScopedConnection connection_;
};
