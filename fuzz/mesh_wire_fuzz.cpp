// Decodes the input as the mesh import helper's answer, which the engine reads back from a
// process that may have been cut short or have gone wrong: any bytes give a mesh that keeps
// every invariant, an import error, or a refusal.

#include "resource/mesh_arrays.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bit for bit, so that a NaN equals itself.
template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MeshArrays arrays;
  std::string error;
  std::string problem;
  if (!MeshWire::Decode(bytes, &arrays, &error, &problem) || !error.empty()) return 0;
  const std::size_t vertices = arrays.positions.size() / 3;
  bool sound = arrays.positions.size() % 3 == 0 && arrays.triangles.size() % 3 == 0;
  for (std::uint32_t index : arrays.triangles) sound = sound && index < vertices;
  sound = sound && (arrays.colors.empty() || arrays.colors.size() == 3 * vertices);
  sound = sound && (arrays.uvs.empty() || arrays.uvs.size() == 2 * vertices);
  sound = sound && (arrays.normals.empty() || arrays.normals.size() == 3 * vertices);
  if (!sound) std::abort();
  // What was decoded encodes into a message that decodes to the same mesh.
  MeshArrays again;
  if (!MeshWire::Decode(MeshWire::EncodeMesh(arrays), &again, &error, &problem) ||
      !error.empty() || !Same(again.positions, arrays.positions) ||
      !Same(again.triangles, arrays.triangles) || !Same(again.colors, arrays.colors) ||
      !Same(again.uvs, arrays.uvs) || !Same(again.normals, arrays.normals))
    std::abort();
  return 0;
}
