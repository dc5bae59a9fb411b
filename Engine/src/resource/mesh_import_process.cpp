/*
 * Runs one mesh import. The file is first checked by MeshFileCheck; then a prefetched helper job
 * is used if ImportPrefetch holds one, or else a fresh job from MakeJob is run by
 * ImportHelper::Run. Result turns the finished job into arrays or a FileIOException. The helper
 * program name and the limits are process-wide settings behind one mutex, so each job copies them
 * at the moment it is made.
 */
#include "resource/mesh_import_process.h"

#include "file_io_exception.h"
#include "resource/import_prefetch.h"
#include "resource/mesh_file_check.h"
#include "resource/mesh_wire_reader.h"
#include "safe_file.h"

#include <memory>
#include <mutex>

namespace MeshImportProcess {
namespace {

// The same mutex guards both limits and program, and the getters return copies, so a caller never
// reads a setting while another thread assigns it.
std::mutex limits_mutex;
Limits limits;
std::string program = ImportHelper::kHelperName;

FileIOException Failure(const std::string& path, const std::string& reason) {
  return FileIOException("Failed to import mesh \"" + path + "\": " + reason);
}

}  // namespace

Limits GetLimits() {
  std::lock_guard<std::mutex> lock(limits_mutex);
  return limits;
}

void SetLimits(const Limits& new_limits) {
  std::lock_guard<std::mutex> lock(limits_mutex);
  limits = new_limits;
}

std::string GetProgram() {
  std::lock_guard<std::mutex> lock(limits_mutex);
  return program;
}

void SetProgram(const std::string& new_program) {
  std::lock_guard<std::mutex> lock(limits_mutex);
  program = new_program;
}

ImportHelper::Job MakeJob(const std::string& path) {
  ImportHelper::Job job;
  job.request.program = GetProgram();
  job.request.kind = kKind;
  job.request.arguments = {path};
  job.request.limits = GetLimits();
  // Result casts the sink back to MeshWireReader without a check, so every job handed to Result
  // must carry this sink type.
  job.sink = std::make_unique<MeshWireReader>();
  job.label = path;
  return job;
}

MeshArrays Result(const std::string& path, ImportHelper::Job& job) {
  // Helper-level failures are wrapped with the path. A reader error is the library's own text and
  // is thrown as it stands.
  if (!job.failure.empty()) throw Failure(path, job.failure);
  auto* reader = static_cast<MeshWireReader*>(job.sink.get());
  if (!reader->error().empty()) throw FileIOException(reader->error());
  MeshArrays arrays = std::move(reader->arrays());
  job.sink.reset();
  return arrays;
}

MeshArrays Import(const std::string& path) {
  // A FIFO, a device, an oversized file or one plainly cut short fails here at once, before
  // any process starts.
  std::string cut;
  try {
    cut = MeshFileCheck::CutShort(path);
  } catch (const SafeFile::Error& e) {
    throw Failure(path, e.reason());
  }
  // The check runs before the prefetch is consulted, so a prefetched result for a file that is now
  // refused is never used.
  if (!cut.empty()) throw Failure(path, cut);
  if (std::unique_ptr<ImportHelper::Job> prefetched = ImportPrefetch::Take(kKind, path))
    return Result(path, *prefetched);
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(MakeJob(path));
  ImportHelper::Run(jobs);
  return Result(path, jobs.front());
}

}  // namespace MeshImportProcess
