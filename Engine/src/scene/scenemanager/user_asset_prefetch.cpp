#include "scene/scenemanager/user_asset_prefetch.h"

#include "resource/asset_manager.h"
#include "resource/image_import_process.h"
#include "resource/importers.h"
#include "resource/mesh.h"
#include "resource/mesh_file_check.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"
#include "safe_file.h"
#include "scene/scenemanager/yaml_node.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The (name, path) of an entry whose key and value are both text; false for anything else.
bool TextEntry(const YamlNode::Entry& entry, std::string* name,
               std::string* path) {
  if (!entry.first.IsScalar() || !entry.second.IsScalar()) return false;
  *name = std::string(entry.first.Scalar());
  *path = std::string(entry.second.Scalar());
  return true;
}

bool Importable(const std::string& path, SafeFile::Kind kind) {
  try {
    SafeFile::Check(path, kind);
    return true;
  } catch (const FileIOException&) {
    return false;
  }
}

// Whether the import would start a helper for the file: it refuses one that SafeFile refuses,
// or one cut short (MeshFileCheck), at once.
bool UncutMesh(const std::string& path) {
  try {
    return MeshFileCheck::CutShort(path).empty();
  } catch (const FileIOException&) {
    return false;
  }
}

void AddMeshJobs(const YamlNode& meshes, const AssetManager& assets,
                 std::vector<ImportHelper::Job>& jobs) {
  if (!meshes.IsDefined() || !meshes.IsMap()) return;
  const std::vector<Mesh*> filed = assets.GetMeshes();
  for (const auto& entry : meshes) {
    std::string name;
    std::string path;
    if (!TextEntry(entry, &name, &path)) continue;
    bool skipped = false;
    for (const Mesh* mesh : filed) {
      if (mesh->GetName() != name) continue;
      skipped = mesh->IsNotSaved() || (!path.empty() && mesh->GetPath() == path);
    }
    if (skipped) continue;
    // The file the entry will import: a path missing from the working directory may be beside
    // the scene file.
    path = assets.ResolvePath(path);
    if (!UncutMesh(path)) continue;
    jobs.push_back(MeshImportProcess::MakeJob(path));
  }
}

// The images the entries would import: not the default texture's name nor an internal one.
void AddTextureJobs(const YamlNode& textures, const AssetManager& assets,
                    std::vector<ImportHelper::Job>& jobs) {
  if (!textures.IsDefined() || !textures.IsMap()) return;
  const std::vector<Texture*> filed = assets.GetTextures();
  ImageDecoder::Limits limits;
  limits.max_side = Importers::GetMaxTextureSize();
  limits.max_pixels = Importers::kMaxImagePixels;
  std::vector<std::string> paths;
  for (const auto& entry : textures) {
    std::string name;
    std::string path;
    if (!TextEntry(entry, &name, &path) || name == "Default Texture") continue;
    bool internal = false;
    for (const Texture* texture : filed)
      internal |= texture->GetName() == name && texture->IsNotSaved();
    if (internal) continue;
    // The file the entry will import, found as the entry finds it.
    path = assets.ResolvePath(path);
    if (!Importable(path, SafeFile::Kind::Image)) continue;
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  // A helper start costs more than decoding a small image: the files go in a few batches, one
  // per helper that can run at once.
  for (ImportHelper::Job& job :
       ImageImportProcess::MakeBatchJobs(paths, limits, ImportHelper::Parallelism()))
    jobs.push_back(std::move(job));
}

}  // namespace

std::unique_ptr<ImportPrefetch> PrefetchUserAssets(const YamlNode& section,
                                                   const AssetManager& assets) {
  if (!section.IsMap()) return nullptr;
  std::vector<ImportHelper::Job> jobs;
  AddTextureJobs(section["Textures"], assets, jobs);
  AddMeshJobs(section["Meshes"], assets, jobs);
  if (jobs.empty()) return nullptr;
  return std::make_unique<ImportPrefetch>(std::move(jobs));
}
