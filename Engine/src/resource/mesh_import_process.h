#pragma once

#include <string>
#include <vector>

#include "resource/import_helper.h"
#include "resource/mesh_arrays.h"

// Imports a user's mesh file in the import helper (ImportHelper), so that a file on which the
// mesh library crashes, loops or eats memory costs an import error and nothing else.
//
// The helper applies the memory and CPU limits to itself before it touches the file and answers
// in the checked format of MeshWire, read as it arrives by MeshWireReader. Its death by a signal,
// a time-out, a malformed answer or a limit it could not set becomes a FileIOException
// "Failed to import mesh \"path\": <what happened>"; the mesh library's own failure comes back
// as the library's text.
//
// Sanitized builds: AddressSanitizer reserves far more address space than any sane RLIMIT_AS,
// so there the helper limits its resident memory through the sanitizer instead (see the
// helper's main), and the CPU and wall-clock limits hold as everywhere.
namespace MeshImportProcess {

using Limits = ImportHelper::Limits;

// The limits every import uses; tests shorten them.
Limits GetLimits();
void SetLimits(const Limits& limits);

// The helper program every import starts, beside the executable (ImportHelper::kHelperName);
// tests name a stand-in.
std::string GetProgram();
void SetProgram(const std::string& program);

// The helper's request kind for a mesh import.
inline constexpr char kKind[] = "mesh";

// A helper job importing the file at `path` (not yet run; see ImportHelper::Run).
ImportHelper::Job MakeJob(const std::string& path);

// The arrays a finished job brought, or its failure as FileIOException naming `path`.
MeshArrays Result(const std::string& path, ImportHelper::Job& job);

// Checks the path as a user's mesh file (SafeFile) and refuses a file cut short (MeshFileCheck),
// then takes the result that ImportPrefetch holds for it, or imports it in a helper of its own.
MeshArrays Import(const std::string& path);

}  // namespace MeshImportProcess
