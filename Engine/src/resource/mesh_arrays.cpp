#include "resource/mesh_arrays.h"

#include "file_io_exception.h"
#include "resource/importers.h"
#include "safe_file.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <memory>

// Post-processing of every mesh import: polygons arrive triangulated, points and lines in meshes
// of their own, with smooth normals where the file has none.
static constexpr unsigned kMeshImportFlags = 0x379ECB;
static_assert(kMeshImportFlags == aiProcessPreset_TargetRealtime_MaxQuality,
              "mesh import flags must be Assimp's real-time maximum-quality preset");

static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Reads the index lists of a triangle mesh, checking each face on the way.
static bool ReadTriangles(const aiMesh& mesh, std::vector<uint32_t>& triangles) {
  triangles.reserve(static_cast<std::size_t>(mesh.mNumFaces) * 3);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3 || face.mIndices == nullptr) return false;
    for (unsigned i = 0; i < 3; ++i) {
      if (face.mIndices[i] >= mesh.mNumVertices) return false;
      triangles.push_back(face.mIndices[i]);
    }
  }
  return true;
}

MeshArrays MeshArraysImport::Import(const std::string& path) {
  try {
    SafeFile::Check(path, SafeFile::Kind::Mesh);
  } catch (const SafeFile::Error& e) {
    throw FileIOException("Failed to import mesh " + Quoted(path) + ": " + e.reason());
  }
  // Owns the imported scene on every path out of this function.
  std::unique_ptr<const aiScene, void (*)(const aiScene*)> scene(
      aiImportFile(path.c_str(), kMeshImportFlags), &aiReleaseImport);
  if (scene == nullptr) throw FileIOException("Failed to import mesh " + Quoted(path));
  if (scene->mNumMeshes == 0 || scene->mMeshes == nullptr)
    throw FileIOException("Invalid mesh " + Quoted(path));

  // The first mesh whose faces are triangles; a mesh without faces is not skipped here and fails
  // the checks below.
  const aiMesh* chosen = nullptr;
  for (unsigned i = 0; i < scene->mNumMeshes && chosen == nullptr; ++i) {
    const aiMesh* candidate = scene->mMeshes[i];
    if (candidate == nullptr) continue;
    const bool has_face = candidate->mNumFaces > 0 && candidate->mFaces != nullptr;
    if (has_face && candidate->mFaces[0].mNumIndices != 3) continue;
    chosen = candidate;
  }
  if (chosen == nullptr) throw FileIOException("Mesh with non-triangular faces " + Quoted(path));

  if (chosen->mVertices == nullptr || chosen->mNumVertices == 0 || chosen->mFaces == nullptr ||
      chosen->mNumFaces == 0)
    throw FileIOException("Invalid mesh " + Quoted(path));

  MeshArrays arrays;
  if (!ReadTriangles(*chosen, arrays.triangles))
    throw FileIOException("Invalid mesh " + Quoted(path));

  const unsigned count = chosen->mNumVertices;
  arrays.positions.reserve(static_cast<std::size_t>(count) * 3);
  assimp2vector(chosen->mVertices, count, arrays.positions, 3);
  if (chosen->mColors[0] != nullptr) {
    arrays.colors.reserve(static_cast<std::size_t>(count) * 3);
    assimp2vector(chosen->mColors[0], count, arrays.colors, 3);
  }
  if (chosen->mTextureCoords[0] != nullptr) {
    arrays.uvs.reserve(static_cast<std::size_t>(count) * 2);
    assimp2vector(chosen->mTextureCoords[0], count, arrays.uvs, 2);
  }
  if (chosen->mNormals != nullptr) {
    arrays.normals.reserve(static_cast<std::size_t>(count) * 3);
    assimp2vector(chosen->mNormals, count, arrays.normals, 3);
  }
  return arrays;
}

void assimp2vector(const aiVector3D* values, unsigned count, std::vector<float>& out,
                   int components) {
  for (unsigned i = 0; i < count; ++i) {
    out.push_back(values[i].x);
    if (components > 1) out.push_back(values[i].y);
    if (components > 2) out.push_back(values[i].z);
  }
}

void assimp2vector(const aiColor4D* values, unsigned count, std::vector<float>& out,
                   int components) {
  for (unsigned i = 0; i < count; ++i) {
    out.push_back(values[i].r);
    if (components > 1) out.push_back(values[i].g);
    if (components > 2) out.push_back(values[i].b);
    if (components > 3) out.push_back(values[i].a);
  }
}

// --- The wire format ---

namespace {

constexpr char kMagic[4] = {'V', 'M', 'S', 'H'};
constexpr std::uint32_t kColors = 1;
constexpr std::uint32_t kUVs = 2;
constexpr std::uint32_t kNormals = 4;

void Put32(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void PutArray(std::string& out, const std::vector<T>& values) {
  out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::string Header(std::uint32_t status) {
  std::string out(kMagic, sizeof kMagic);
  Put32(out, MeshWire::kVersion);
  Put32(out, status);
  return out;
}

// Reads from a complete message, refusing to run past its end.
class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - at_; }

  bool Get32(std::uint32_t* value) {
    if (left() < sizeof *value) return false;
    std::memcpy(value, bytes_.data() + at_, sizeof *value);
    at_ += sizeof *value;
    return true;
  }

  template <typename T>
  bool GetArray(std::size_t count, std::vector<T>* values) {
    if (left() / sizeof(T) < count) return false;
    values->resize(count);
    std::memcpy(values->data(), bytes_.data() + at_, count * sizeof(T));
    at_ += count * sizeof(T);
    return true;
  }

  bool GetText(std::size_t length, std::string* text) {
    if (left() < length) return false;
    text->assign(bytes_, at_, length);
    at_ += length;
    return true;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

bool Problem(std::string* problem, const char* text) {
  *problem = text;
  return false;
}

}  // namespace

std::string MeshWire::EncodeMesh(const MeshArrays& arrays) {
  const std::uint32_t n = static_cast<std::uint32_t>(arrays.positions.size() / 3);
  std::uint32_t flags = 0;
  if (!arrays.colors.empty()) flags |= kColors;
  if (!arrays.uvs.empty()) flags |= kUVs;
  if (!arrays.normals.empty()) flags |= kNormals;
  std::string out = Header(0);
  out.reserve(out.size() + 12 + (arrays.positions.size() + arrays.colors.size() +
                                 arrays.uvs.size() + arrays.normals.size()) * sizeof(float) +
              arrays.triangles.size() * sizeof(std::uint32_t));
  Put32(out, n);
  Put32(out, static_cast<std::uint32_t>(arrays.triangles.size()));
  Put32(out, flags);
  PutArray(out, arrays.positions);
  PutArray(out, arrays.triangles);
  PutArray(out, arrays.colors);
  PutArray(out, arrays.uvs);
  PutArray(out, arrays.normals);
  return out;
}

std::string MeshWire::EncodeError(const std::string& message) {
  const std::string text = message.substr(0, kMaxErrorLength);
  std::string out = Header(1);
  Put32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  return out;
}

bool MeshWire::Decode(const std::string& bytes, MeshArrays* arrays, std::string* error,
                      std::string* problem) {
  error->clear();
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Problem(problem, "no result header");
  Cursor in(bytes);
  std::string skipped;
  in.GetText(sizeof kMagic, &skipped);
  std::uint32_t version = 0;
  std::uint32_t status = 0;
  if (!in.Get32(&version) || version != kVersion) return Problem(problem, "unknown result format");
  if (!in.Get32(&status)) return Problem(problem, "truncated result");
  if (status == 1) {
    std::uint32_t length = 0;
    if (!in.Get32(&length) || length == 0 || length > kMaxErrorLength)
      return Problem(problem, "invalid error length");
    if (!in.GetText(length, error)) return Problem(problem, "truncated error text");
    if (in.left() != 0) return Problem(problem, "bytes after the error text");
    return true;
  }
  if (status != 0) return Problem(problem, "unknown result status");

  std::uint32_t n = 0;
  std::uint32_t m = 0;
  std::uint32_t flags = 0;
  if (!in.Get32(&n) || !in.Get32(&m) || !in.Get32(&flags))
    return Problem(problem, "truncated result");
  if (n == 0 || n > kMaxVertices) return Problem(problem, "vertex count out of range");
  if (m == 0 || m > kMaxIndices || m % 3 != 0) return Problem(problem, "index count out of range");
  if ((flags & ~(kColors | kUVs | kNormals)) != 0) return Problem(problem, "unknown array flags");
  // Every count is known now: the message must be exactly this long.
  std::size_t floats_per_vertex = 3;
  if ((flags & kColors) != 0) floats_per_vertex += 3;
  if ((flags & kUVs) != 0) floats_per_vertex += 2;
  if ((flags & kNormals) != 0) floats_per_vertex += 3;
  const std::size_t expected = std::size_t{n} * floats_per_vertex * sizeof(float) +
                               std::size_t{m} * sizeof(std::uint32_t);
  if (in.left() != expected) return Problem(problem, "result size does not match its counts");

  MeshArrays result;
  in.GetArray(std::size_t{n} * 3, &result.positions);
  in.GetArray(m, &result.triangles);
  for (std::uint32_t index : result.triangles)
    if (index >= n) return Problem(problem, "index beyond the vertices");
  if ((flags & kColors) != 0) in.GetArray(std::size_t{n} * 3, &result.colors);
  if ((flags & kUVs) != 0) in.GetArray(std::size_t{n} * 2, &result.uvs);
  if ((flags & kNormals) != 0) in.GetArray(std::size_t{n} * 3, &result.normals);
  *arrays = std::move(result);
  return true;
}
