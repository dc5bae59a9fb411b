#include "resource/importers.h"

#include "file_io_exception.h"
#include "resource/mesh.h"
#include "resource/texture.h"

#include <SOIL/SOIL.h>
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Post-processing of every mesh import: polygons arrive triangulated, points and lines in meshes
// of their own, with smooth normals where the file has none.
static constexpr unsigned kMeshImportFlags = 0x379ECB;
static_assert(kMeshImportFlags == aiProcessPreset_TargetRealtime_MaxQuality,
              "mesh import flags must be Assimp's real-time maximum-quality preset");

static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::unique_ptr<Texture> Importers::ImportTexture(const std::string& name,
                                                  const std::string& path) {
  int width = 0;
  int height = 0;
  // SOIL reads through this pointer for some TGA files even when the caller does not want the
  // channel count, so it must point somewhere.
  int channels = 0;
  errno = 0;
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels(
      SOIL_load_image(path.c_str(), &width, &height, &channels, SOIL_LOAD_RGBA),
      &SOIL_free_image_data);
  if (pixels == nullptr || width <= 0 || height <= 0) {
    // A decoding failure leaves errno at 0; SOIL's own reason says more than "Success" then.
    const int error = errno;
    const char* reason = error != 0 ? std::strerror(error) : SOIL_last_result();
    throw FileIOException("Failed to import image " + Quoted(path) + ": " +
                          (reason != nullptr ? reason : "unknown error"));
  }
  auto texture = std::make_unique<Texture>(name, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), pixels.get());
  texture->SetPath(path);
  return texture;
}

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

std::unique_ptr<Mesh> Importers::ImportMesh(const std::string& name, const std::string& path) {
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

  std::vector<uint32_t> triangles;
  if (!ReadTriangles(*chosen, triangles)) throw FileIOException("Invalid mesh " + Quoted(path));

  auto mesh = std::make_unique<Mesh>(name, MeshType::Triangles);
  mesh->SetPath(path);

  const unsigned count = chosen->mNumVertices;
  std::vector<float> values;
  assimp2vector(chosen->mVertices, count, values, 3);
  mesh->SetPositions(values);
  mesh->SetTriangles(triangles);
  if (chosen->mColors[0] != nullptr) {
    values.clear();
    assimp2vector(chosen->mColors[0], count, values, 3);
    mesh->SetColors(values);
  }
  if (chosen->mTextureCoords[0] != nullptr) {
    values.clear();
    assimp2vector(chosen->mTextureCoords[0], count, values, 2);
    mesh->SetUVs(values);
  }
  if (chosen->mNormals != nullptr) {
    values.clear();
    assimp2vector(chosen->mNormals, count, values, 3);
    mesh->SetNormals(values);
  }
  return mesh;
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
