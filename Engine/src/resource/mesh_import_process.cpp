#include "resource/mesh_import_process.h"

#include "file_io_exception.h"
#include "resource/import_prefetch.h"
#include "resource/mesh_wire_reader.h"
#include "safe_file.h"

#include <memory>
#include <mutex>

namespace MeshImportProcess {
namespace {

std::mutex limits_mutex;
Limits limits;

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

ImportHelper::Job MakeJob(const std::string& path) {
  ImportHelper::Job job;
  job.request.kind = kKind;
  job.request.arguments = {path};
  job.request.limits = GetLimits();
  job.sink = std::make_unique<MeshWireReader>();
  job.label = path;
  return job;
}

MeshArrays Result(const std::string& path, ImportHelper::Job& job) {
  if (!job.failure.empty()) throw Failure(path, job.failure);
  auto* reader = static_cast<MeshWireReader*>(job.sink.get());
  if (!reader->error().empty()) throw FileIOException(reader->error());
  MeshArrays arrays = std::move(reader->arrays());
  job.sink.reset();
  return arrays;
}

MeshArrays Import(const std::string& path) {
  // A FIFO, a device or an oversized file fails here at once, before any process starts.
  try {
    SafeFile::Check(path, SafeFile::Kind::Mesh);
  } catch (const SafeFile::Error& e) {
    throw Failure(path, e.reason());
  }
  if (std::unique_ptr<ImportHelper::Job> prefetched = ImportPrefetch::Take(kKind, path))
    return Result(path, *prefetched);
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(MakeJob(path));
  ImportHelper::Run(jobs);
  return Result(path, jobs.front());
}

}  // namespace MeshImportProcess
