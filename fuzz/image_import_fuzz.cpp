// Imports the input as an image file through the asset manager, as the editor does for an
// image picked in a dialog or named by a scene file: decoded in the image import helper process.
// The helper's limits are tightened as for the mesh target: its time well below the fuzzer's
// hang threshold (10 s) and its memory to the fuzzer's own cap. libFuzzer sees no coverage
// inside the helper, so the target mutates its seeds blindly.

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
  const std::string path =
      fuzz::WriteInput("image" + fuzz::ImageExtension(data, size), data, size);
  assets->LoadTexture("Fuzzed", path);
  assets->UnloadTexture("Fuzzed");
  return 0;
}
