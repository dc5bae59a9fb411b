// Imports the input as an image file through the asset manager, as the editor does for an
// image picked in a dialog or named by a scene file.

#include "fuzz_support.h"
#include "resource/asset_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
fuzz::FakeShaderFactory* shaders = nullptr;
AssetManager* assets = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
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
