/*
 * Builds textures and meshes from files, mostly by handing the decoding to helper processes and
 * turning their answers into engine resources. ImportTexture checks the file, then uses a
 * prefetched decode when one matches or runs a single helper job itself. The in-process variants
 * read and decode directly, for files shipped with the editor. Every mesh path ends in MakeMesh,
 * which moves the arrays into the new Mesh. The largest texture side is shared state, set by the
 * renderer and copied into each decode's limits.
 */
#include "resource/importers.h"

#include "file_io_exception.h"
#include "logger.h"
#include "resource/image_decoder.h"
#include "resource/image_import_process.h"
#include "resource/import_prefetch.h"
#include "resource/mesh.h"
#include "resource/mesh_arrays.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"
#include "safe_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace {

// The largest side the GL accepts for a texture; the renderer sets the real one.
std::atomic<unsigned> max_texture_size{Importers::kDefaultMaxTextureSize};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

FileIOException ImageFailure(const std::string& path, const std::string& reason) {
  return FileIOException("Failed to import image " + Quoted(path) + ": " + reason);
}

ImageDecoder::Limits DecoderLimits() {
  ImageDecoder::Limits limits;
  // Read at every call, so a side set later through SetMaxTextureSize applies to the next decode.
  limits.max_side = max_texture_size;
  limits.max_pixels = Importers::kMaxImagePixels;
  return limits;
}

// 1234567 -> "1,234,567".
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Commas go in from the right, three digits at a time: "1234567" gets one at 4 ("1234,567"),
  // then one at 1 ("1,234,567"); three digits or fewer are left as they are.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The arrays move into the mesh: an imported mesh is held once. A file of more meshes than the
// one imported says how much of it was left out.
std::unique_ptr<Mesh> MakeMesh(const std::string& name, const std::string& path,
                               MeshArrays arrays) {
  if (arrays.file_meshes > 1) {
    // Positions are packed three floats per vertex.
    const std::uint64_t vertices = arrays.positions.size() / 3;
    Debug::Log.WriteLine(Quoted(path) + " holds " + Grouped(arrays.file_meshes) +
                             " meshes; only the first, " + Grouped(vertices) + " of " +
                             Grouped(std::max(arrays.file_vertices, vertices)) +
                             " vertices, is imported",
                         Priority::Warning);
  }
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
  // Zero falls back to kDefaultMaxTextureSize, so the stored limit is never zero.
  max_texture_size = size > 0 ? size : kDefaultMaxTextureSize;
}

unsigned Importers::GetMaxTextureSize() { return max_texture_size; }

std::unique_ptr<Texture> Importers::ImportTexture(const std::string& name,
                                                  const std::string& path) {
  // A FIFO, a device or an oversized file fails here at once, before any process starts.
  try {
    SafeFile::Check(path, SafeFile::Kind::Image);
  } catch (const SafeFile::Error& e) {
    throw ImageFailure(path, e.reason());
  }
  const ImageDecoder::Limits limits = DecoderLimits();
  // A scene load may have decoded the file already, side by side with its other files.
  std::unique_ptr<ImportHelper::Job> job = ImportPrefetch::Take(ImageImportProcess::kKind, path);
  // A prefetched job is used only when its arguments match those of a job built now from the same
  // path and the current limits; otherwise the file is decoded again in a helper of its own.
  if (job == nullptr || job->request.arguments !=
                            ImageImportProcess::MakeJob(path, limits).request.arguments) {
    std::vector<ImportHelper::Job> jobs;
    jobs.push_back(ImageImportProcess::MakeJob(path, limits));
    ImportHelper::Run(jobs);
    job = std::make_unique<ImportHelper::Job>(std::move(jobs.front()));
  }
  // Result gets the job in the same form whether it came from the prefetch or from the Run above,
  // with its failure set by Run.
  return ImageImportProcess::Result(name, path, *job);
}

std::unique_ptr<Texture> Importers::ImportTextureInProcess(const std::string& name,
                                                           const std::string& path) {
  std::string bytes;
  try {
    bytes = SafeFile::Read(path, SafeFile::Kind::Image);
  } catch (const SafeFile::Error& e) {
    throw ImageFailure(path, e.reason());
  }
  ImageDecoder::Image image;
  std::string reason;
  if (!ImageDecoder::Decode(bytes, DecoderLimits(), &image, &reason))
    throw ImageFailure(path, reason);
  auto texture = std::make_unique<Texture>(name, image.width, image.height, image.Rgba());
  texture->SetPath(path);
  // An image the decoder read only in part still becomes a texture, with a warning in the log.
  if (!image.incomplete.empty()) {
    Debug::Log.WriteLine(ImageDecoder::IncompleteMessage(path, image.incomplete),
                         Priority::Warning);
  }
  return texture;
}

std::unique_ptr<Mesh> Importers::ImportMesh(const std::string& name, const std::string& path) {
  // Unlike ImportTexture, no prefetched result is consulted here.
  return MakeMesh(name, path, MeshImportProcess::Import(path));
}

std::unique_ptr<Mesh> Importers::ImportMeshInProcess(const std::string& name,
                                                     const std::string& path) {
  return MakeMesh(name, path, MeshArraysImport::Import(path));
}

std::unique_ptr<Mesh> Importers::MeshFromArrays(const std::string& name, const std::string& path,
                                                MeshArrays&& arrays) {
  return MakeMesh(name, path, std::move(arrays));
}
