#include "resource/mesh_arrays.h"

#include "file_io_exception.h"
#include "resource/importers.h"
#include "resource/mesh_file_check.h"
#include "resource/mesh_import_reason.h"
#include "safe_file.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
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
  // The user-file checks (SafeFile), and a file cut short where the library would not end.
  std::string cut;
  try {
    cut = MeshFileCheck::CutShort(path);
  } catch (const SafeFile::Error& e) {
    throw FileIOException("Failed to import mesh " + Quoted(path) + ": " + e.reason());
  }
  if (!cut.empty()) throw FileIOException("Failed to import mesh " + Quoted(path) + ": " + cut);
  // Owns the imported scene on every path out of this function.
  std::unique_ptr<const aiScene, void (*)(const aiScene*)> scene(
      aiImportFile(path.c_str(), kMeshImportFlags), &aiReleaseImport);
  if (scene == nullptr) {
    // The library's own reason: the format it tried, and what it found wrong. It catches a
    // failed allocation itself and gives the exception's name.
    const char* text = aiGetErrorString();
    std::string reason = text != nullptr ? text : "";
    if (reason == "std::bad_alloc") {
      reason = "the import ran out of memory";
    } else if (!reason.empty()) {
      // Said in the file's words where the library's text is known; the file is read again for
      // that (the library has let go of its copy).
      try {
        reason = MeshImportReason::FromLibrary(reason, SafeFile::Read(path, SafeFile::Kind::Mesh));
      } catch (const FileIOException&) {
      }
    }
    throw FileIOException("Failed to import mesh " + Quoted(path) +
                          (reason.empty() ? std::string() : ": " + reason));
  }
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
  arrays.file_meshes = scene->mNumMeshes;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i)
    if (scene->mMeshes[i] != nullptr) arrays.file_vertices += scene->mMeshes[i]->mNumVertices;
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

}  // namespace

std::string MeshWire::EncodeMeshHeader(const MeshArrays& arrays) {
  const std::uint32_t n = static_cast<std::uint32_t>(arrays.positions.size() / 3);
  std::uint32_t flags = 0;
  if (!arrays.colors.empty()) flags |= kColors;
  if (!arrays.uvs.empty()) flags |= kUVs;
  if (!arrays.normals.empty()) flags |= kNormals;
  std::string out = Header(0);
  Put32(out, n);
  Put32(out, static_cast<std::uint32_t>(arrays.triangles.size()));
  Put32(out, flags);
  Put32(out, arrays.file_meshes);
  const std::uint64_t file_vertices = std::max<std::uint64_t>(arrays.file_vertices, n);
  out.append(reinterpret_cast<const char*>(&file_vertices), sizeof file_vertices);
  return out;
}

std::string MeshWire::EncodeMesh(const MeshArrays& arrays) {
  std::string out = EncodeMeshHeader(arrays);
  out.reserve(out.size() + (arrays.positions.size() + arrays.colors.size() +
                            arrays.uvs.size() + arrays.normals.size()) * sizeof(float) +
              arrays.triangles.size() * sizeof(std::uint32_t));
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
