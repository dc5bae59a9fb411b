#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// The full path of the helper program `name` beside the running executable.
std::string HelperPath(const char* name);

// One run of an import helper (the mesh helper, or a sibling such as the image helper): the
// program beside the running executable, started as
//   <program> <memory bytes> <cpu seconds> <arguments...> -- <path>
// under the current limits, the same way and with the same handling of its end as a mesh import.
struct HelperRun {
  const char* program = kHelperName;
  const char* kind = "mesh";             // failures read "Failed to import <kind> \"path\": ..."
  const char* library = "mesh library";  // named when the helper dies of a signal
  std::vector<std::string> arguments;
  std::size_t max_answer = 0;            // a longer answer ends the run as a failure
  // Optional: the answer's whole size from its first bytes (0 while unknown), so that the
  // answer is received into one buffer of its size.
  std::size_t (*answer_size)(const std::string& first_bytes) = nullptr;
};

// Runs the helper on the file (already checked by the caller) and returns its whole standard
// output. A crash, a time-out, a non-zero exit or an over-long answer throws FileIOException.
std::string RunHelper(const std::string& path, const HelperRun& run);

// Checks the path as a user's mesh file (SafeFile), then imports it in the helper.
MeshArrays Import(const std::string& path);

}  // namespace MeshImportProcess
