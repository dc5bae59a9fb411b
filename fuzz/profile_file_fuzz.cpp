// Reads the input as a profile file through a surface of revolution, as the editor does when
// its "Curve" is set: the file is read and the surface lathed from it; then every "Quality"
// level is chosen in turn, which lathes each polyline.

#include "fuzz_support.h"
#include "scene/components/surface_of_revolution.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("profile.apts", data, size);
  SurfaceOfRevolution surface;
  surface.curve_.Set(path);
  for (int quality = 1; quality < 4; ++quality) surface.quality_.Set(quality);
  return 0;
}
