// Imports the input as a mesh file through the asset manager, as the editor does for a mesh
// picked in a dialog or named by a scene file: in the import helper process. The helper's limits
// are tightened for inputs of a few kilobytes: its time well below the fuzzer's hang threshold
// (10 s), so that a file the library loops on costs seconds, not the editor's half minute, and
// its memory to the fuzzer's own cap.

#include "fuzz_support.h"
#include "resource/asset_manager.h"
#include "resource/mesh_import_process.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
fuzz::FakeShaderFactory* shaders = nullptr;
AssetManager* assets = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  MeshImportProcess::Limits limits = MeshImportProcess::GetLimits();
  limits.wall_seconds = 3;
  limits.cpu_seconds = 2;
  limits.memory_bytes = std::uint64_t{2} << 30;
  MeshImportProcess::SetLimits(limits);
  shaders = new fuzz::FakeShaderFactory();
  assets = new AssetManager(*shaders);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("mesh" + fuzz::MeshExtension(data, size), data, size);
  assets->LoadMesh("Fuzzed", path);
  assets->UnloadMesh("Fuzzed");
  return 0;
}
