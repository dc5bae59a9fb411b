#pragma once

#include <cstdint>
#include <string>

#include "resource/mesh_arrays.h"

// Imports a user's mesh file in a helper process, so that a file on which the mesh library
// crashes, loops or eats memory costs an import error and nothing else.
//
// The helper is the small executable "vorla_mesh_import" beside the running one. It is started
// with posix_spawn (no shell; the path is one argument of its own), applies the memory and CPU
// limits to itself before it touches the file, and writes its result to its standard output in
// the checked format of MeshWire. The caller waits at most the wall-clock limit, then kills it.
// Its death by a signal, a non-zero exit, a time-out or a malformed result becomes a
// FileIOException "Failed to import mesh \"path\": <what happened>".
//
// Sanitized builds: AddressSanitizer reserves far more address space than any sane RLIMIT_AS,
// so there the helper limits its resident memory through the sanitizer instead (see the
// helper's main), and the CPU and wall-clock limits hold as everywhere.
namespace MeshImportProcess {

struct Limits {
  double wall_seconds = 30;                  // the caller kills the helper after this long
  std::uint32_t cpu_seconds = 30;            // RLIMIT_CPU of the helper
  std::uint64_t memory_bytes = 4ull << 30;   // RLIMIT_AS of the helper (resident cap under ASan)
};

// The limits every import uses; tests shorten them.
Limits GetLimits();
void SetLimits(const Limits& limits);

// The helper's file name, and its full path beside the running executable.
inline constexpr char kHelperName[] = "vorla_mesh_import";
std::string HelperPath();

// Checks the path as a user's mesh file (SafeFile), then imports it in the helper.
MeshArrays Import(const std::string& path);

}  // namespace MeshImportProcess
