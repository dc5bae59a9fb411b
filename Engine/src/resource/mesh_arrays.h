#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the engine keeps of an imported mesh file: flat arrays, three floats per vertex for
// positions, colours (r, g, b) and normals, two for uvs, three indices per triangle. Colours,
// uvs and normals are either empty or hold one entry per vertex.
struct MeshArrays {
  std::vector<float> positions;
  std::vector<std::uint32_t> triangles;
  std::vector<float> colors;
  std::vector<float> uvs;
  std::vector<float> normals;
  // How much the file held: its meshes, as the import's post-processing left them (points and
  // lines apart), and their vertices together (0: the arrays' own). The arrays are one of those
  // meshes.
  std::uint32_t file_meshes = 1;
  std::uint64_t file_vertices = 0;
};

namespace MeshArraysImport {

// Imports the file with the mesh library in this process: the first triangle mesh, with the
// library's real-time maximum-quality post-processing. The path passes the user-file checks
// first. Throws FileIOException naming the file; the library's own failure texts are put in the
// file's words (MeshImportReason).
MeshArrays Import(const std::string& path);

}  // namespace MeshArraysImport

// The checked binary form in which the import process hands back its result, native byte order
// (both ends are the same build):
//   "VMSH" | u32 format version (2) | u32 status
//   status 0: u32 vertex count n | u32 index count m | u32 flags (1 colours, 2 uvs, 4 normals)
//             | u32 meshes in the file (at least 1) | u64 vertices in the file (at least n)
//             | 3n f32 positions | m u32 indices | [3n f32 colours] | [2n f32 uvs]
//             | [3n f32 normals]
//   status 1: u32 length | that many bytes of error text
// Nothing follows. The reader checks every count against the caps below and the bytes received,
// and every index against n.
namespace MeshWire {

inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kMaxVertices = 1u << 26;
inline constexpr std::uint32_t kMaxIndices = 3u << 26;
inline constexpr std::uint32_t kMaxErrorLength = 4096;

std::string EncodeMesh(const MeshArrays& arrays);
// The part of EncodeMesh before the arrays: a writer may send the arrays' bytes after it as they
// are, without a copy of them in one string.
std::string EncodeMeshHeader(const MeshArrays& arrays);
std::string EncodeError(const std::string& message);

// Decodes a complete message (MeshWireReader reads one as it arrives). Returns false with
// `problem` set when the bytes are not one valid message; otherwise true with either `error` set
// (status 1, `arrays` untouched) or `arrays` filled and `error` empty.
bool Decode(const std::string& bytes, MeshArrays* arrays, std::string* error,
            std::string* problem);

}  // namespace MeshWire
