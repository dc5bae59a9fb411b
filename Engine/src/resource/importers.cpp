#include "resource/importers.h"

#include "file_io_exception.h"
#include "resource/image_header.h"
#include "resource/mesh.h"
#include "resource/mesh_arrays.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"
#include "safe_file.h"

#include <SOIL/SOIL.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The largest side the GL accepts for a texture; the renderer sets the real one.
std::atomic<unsigned> max_texture_size{Importers::kDefaultMaxTextureSize};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

FileIOException ImageFailure(const std::string& path, const std::string& reason) {
  return FileIOException("Failed to import image " + Quoted(path) + ": " + reason);
}

void SOILFree(unsigned char* pixels) { SOIL_free_image_data(pixels); }

// The arrays move into the mesh: an imported mesh is held once.
std::unique_ptr<Mesh> MakeMesh(const std::string& name, const std::string& path,
                               MeshArrays arrays) {
  auto mesh = std::make_unique<Mesh>(name, MeshType::Triangles);
  mesh->SetPath(path);
  mesh->SetPositions(std::move(arrays.positions));
  mesh->SetTriangles(std::move(arrays.triangles));
  if (!arrays.colors.empty()) mesh->SetColors(arrays.colors);
  if (!arrays.uvs.empty()) mesh->SetUVs(std::move(arrays.uvs));
  if (!arrays.normals.empty()) mesh->SetNormals(std::move(arrays.normals));
  return mesh;
}

}  // namespace

void Importers::SetMaxTextureSize(unsigned size) {
  max_texture_size = size > 0 ? size : kDefaultMaxTextureSize;
}

unsigned Importers::GetMaxTextureSize() { return max_texture_size; }

std::unique_ptr<Texture> Importers::ImportTexture(const std::string& name,
                                                  const std::string& path) {
  std::string bytes;
  try {
    bytes = SafeFile::Read(path, SafeFile::Kind::Image);
  } catch (const SafeFile::Error& e) {
    throw ImageFailure(path, e.reason());
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());

  // The declared size decides before the image library allocates anything for it.
  ImageHeader::Size size;
  std::string reason;
  if (!ImageHeader::ReadSize(data, bytes.size(), &size, &reason)) throw ImageFailure(path, reason);
  const unsigned largest = GetMaxTextureSize();
  const std::string dimensions = std::to_string(size.width) + " x " + std::to_string(size.height);
  if (size.width > largest || size.height > largest)
    throw ImageFailure(path, dimensions + " pixels exceed the largest texture side of " +
                                 std::to_string(largest));
  if (static_cast<std::uint64_t>(size.width) * size.height > kMaxImagePixels)
    throw ImageFailure(path, dimensions + " pixels exceed the limit of " +
                                 std::to_string(kMaxImagePixels) + " pixels");
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw ImageFailure(path, "file too large for the image library");

  int width = 0;
  int height = 0;
  // SOIL reads through this pointer for some TGA files even when the caller does not want the
  // channel count, so it must point somewhere.
  int channels = 0;
  errno = 0;
  Texture::Pixels pixels(SOIL_load_image_from_memory(data, static_cast<int>(bytes.size()),
                                                     &width, &height, &channels, SOIL_LOAD_RGBA),
                         &SOILFree);
  if (pixels == nullptr || width <= 0 || height <= 0) {
    // A decoding failure leaves errno at 0; SOIL's own reason says more than "Success" then.
    const int error = errno;
    const char* soil_reason = error != 0 ? std::strerror(error) : SOIL_last_result();
    throw ImageFailure(path, soil_reason != nullptr ? soil_reason : "unknown error");
  }
  // The library decodes what the header declared; anything else would not match the checks.
  if (static_cast<unsigned>(width) != size.width || static_cast<unsigned>(height) != size.height)
    throw ImageFailure(path, "the decoded size " + std::to_string(width) + " x " +
                                 std::to_string(height) + " differs from the declared " +
                                 dimensions);
  bytes.clear();
  bytes.shrink_to_fit();
  auto texture = std::make_unique<Texture>(name, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), std::move(pixels));
  texture->SetPath(path);
  return texture;
}

std::unique_ptr<Mesh> Importers::ImportMesh(const std::string& name, const std::string& path) {
  return MakeMesh(name, path, MeshImportProcess::Import(path));
}

std::unique_ptr<Mesh> Importers::ImportMeshInProcess(const std::string& name,
                                                     const std::string& path) {
  return MakeMesh(name, path, MeshArraysImport::Import(path));
}
