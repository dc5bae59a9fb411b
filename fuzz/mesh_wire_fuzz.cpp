// Decodes the input as the mesh import helper's answer, which the engine reads back from a
// process that may have been cut short or have gone wrong: any bytes give a mesh that keeps
// every invariant, an import error, or a refusal. The same bytes read in pieces, as they come
// from the pipe, give the same outcome.

#include "resource/mesh_arrays.h"
#include "resource/mesh_wire_reader.h"

#include <algorithm>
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

// Feeds the bytes in pieces of a size taken from the input's last byte.
bool ReadInPieces(const std::string& bytes, MeshWireReader& reader) {
  const std::size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes.back()) % 64;
  std::string problem;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    if (!reader.Append(bytes.data() + at, std::min(piece, bytes.size() - at), &problem))
      return false;
  return reader.Finish(&problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MeshArrays arrays;
  std::string error;
  std::string problem;
  const bool decoded = MeshWire::Decode(bytes, &arrays, &error, &problem);
  MeshWireReader pieces;
  if (ReadInPieces(bytes, pieces) != decoded) std::abort();
  if (decoded && (pieces.error() != error || !Same(pieces.arrays().positions, arrays.positions) ||
                  !Same(pieces.arrays().triangles, arrays.triangles)))
    std::abort();
  if (!decoded || !error.empty()) return 0;
  const std::size_t vertices = arrays.positions.size() / 3;
  bool sound = arrays.positions.size() % 3 == 0 && arrays.triangles.size() % 3 == 0;
  for (std::uint32_t index : arrays.triangles) sound = sound && index < vertices;
  sound = sound && (arrays.colors.empty() || arrays.colors.size() == 3 * vertices);
  sound = sound && (arrays.uvs.empty() || arrays.uvs.size() == 2 * vertices);
  sound = sound && (arrays.normals.empty() || arrays.normals.size() == 3 * vertices);
  sound = sound && arrays.file_meshes >= 1 && arrays.file_vertices >= vertices;
  if (!sound) std::abort();
  // What was decoded encodes into a message that decodes to the same mesh.
  MeshArrays again;
  if (!MeshWire::Decode(MeshWire::EncodeMesh(arrays), &again, &error, &problem) ||
      !error.empty() || !Same(again.positions, arrays.positions) ||
      !Same(again.triangles, arrays.triangles) || !Same(again.colors, arrays.colors) ||
      !Same(again.uvs, arrays.uvs) || !Same(again.normals, arrays.normals) ||
      again.file_meshes != arrays.file_meshes || again.file_vertices != arrays.file_vertices)
    std::abort();
  return 0;
}
