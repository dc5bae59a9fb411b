/*
 * Owns the scene's textures, meshes, materials and shader programs in one name-keyed map per kind,
 * plus three defaults held outside the maps, and builds the built-in library at construction.
 * Filing an asset announces it through asset_created_ and attaches a NameWatcher, whose rename
 * notices re-key the map. Replacing or unloading an asset fires asset_deleted_ and then the
 * asset's own replaced_ and deleted_ sets before it is destroyed; this is how resource properties
 * let go or move on. A process-wide LibraryMeshes cache, optionally filled by a read-ahead thread,
 * lets each new manager share the library meshes' arrays instead of importing the files again. A
 * list of unavailable names keeps each kind and name a scene could not load until a live asset of
 * that kind and name is filed.
 */
#include "resource/asset_manager.h"

#include <sys/stat.h>

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "logger.h"
#include "properties/group_property.h"
#include "resource/asset_path.h"
#include "resource/blinn_phong_source.h"
#include "resource/builtin_meshes.h"
#include "resource/importers.h"
#include "resource/mesh_arrays.h"
#include "resource/material.h"
#include "resource/shader_factory.h"
#include "resource/shader_program.h"
#include "resource/texture.h"

namespace {

// The library's imported meshes, by name and path below the folder that holds "assets".
constexpr std::pair<const char*, const char*> kLibraryMeshFiles[] = {
    {"Teapot", "assets/teapot.obj"},
    {"Dragon", "assets/dragon.ply"},
    {"Buddha", "assets/buddha.ply"},
    {"Spikey", "assets/spikey.obj"}};

// What identifies the contents of a file read: its device and inode, size and modification time.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  time_t seconds = 0;
  long nanos = 0;

  // Fills the stamp from stat and returns true; on failure it returns false and leaves the stamp
  // untouched, so callers treat the file as unknown.
  static bool Take(const std::string& path, FileStamp* stamp) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->size = info.st_size;
    stamp->seconds = info.st_mtim.tv_sec;
    stamp->nanos = info.st_mtim.tv_nsec;
    return true;
  }

  // Every field must match: a file rewritten with the same size but a new modification time, or
  // replaced by another inode, counts as different.
  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           seconds == other.seconds && nanos == other.nanos;
  }
};

// The library's imported meshes are read from their files once per run; every new scene's mesh
// then shares the arrays read (a write to one gives it arrays of its own), while the path names
// the same file with the size and modification time it was read with, else the file is imported
// again.
// The files may be read ahead, on a thread of their own, while the program sets itself up; the
// first import waits for that reading and takes the arrays of the file its path names, as long as
// the file is still the one read. A file that could not be read ahead is imported as usual, so
// that its failure is reported where the library is built.
class LibraryMeshes {
 public:
  // Joins a read-ahead that is still running, so the thread never outlives the this it captured.
  ~LibraryMeshes() {
    if (ahead_.joinable()) ahead_.join();
  }

  void ReadAhead(const std::string& directory) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The read-ahead starts at most once per run, and an empty directory does not use up that one
    // chance.
    if (read_ahead_ || directory.empty()) return;
    read_ahead_ = true;
    std::vector<std::string> paths;
    // Example: directory "dir" gives "dir/assets/teapot.obj".
    for (const auto& file : kLibraryMeshFiles) paths.push_back(directory + "/" + file.second);
    try {
      ahead_ = std::thread([this, paths = std::move(paths)] {
        // Only this thread touches ahead_read_ until it is joined.
        for (const std::string& path : paths) {
          Ahead ahead;
          // A file that cannot be stat'ed or imported is skipped here and left to the in-process
          // import at build time.
          if (!FileStamp::Take(path, &ahead.stamp)) continue;
          try {
            ahead.arrays = MeshArraysImport::Import(path);
          } catch (...) {
            continue;
          }
          // A file changed while it was read is read again when the library is built.
          FileStamp after;
          if (!FileStamp::Take(path, &after) || !(after == ahead.stamp)) continue;
          // Entries are matched later by stamp alone, not by path, so the relative path
          // BuildLibrary passes finds arrays read under the directory-prefixed path when both name
          // the same file.
          ahead_read_.push_back(std::move(ahead));
        }
      });
    } catch (const std::exception&) {
      // No thread to spare: the files are read when the library is first built.
    }
  }

  void FinishReadAhead() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Done under the lock, so an Import running at the same time does not join the same thread
    // twice.
    if (ahead_.joinable()) ahead_.join();
  }

  std::unique_ptr<Mesh> Import(const std::string& name, const std::string& path) {
    FileStamp stamp;
    // The stat happens before the lock; a path that cannot be stat'ed bypasses both caches and is
    // not cached afterwards.
    const bool known = FileStamp::Take(path, &stamp);
    std::lock_guard<std::mutex> lock(mutex_);
    // Waits for the read-ahead to finish, which is what makes ahead_read_ safe to touch after this
    // point.
    if (ahead_.joinable()) ahead_.join();
    auto it = read_.find(path);
    // Example: a second manager importing "Teapot" finds the entry the first one cached and, if
    // the file's stamp is unchanged, gets a new Mesh sharing its arrays.
    if (known && it != read_.end() && it->second.stamp == stamp) {
      return Copy(name, *it->second.mesh);
    }
    std::unique_ptr<Mesh> mesh;
    for (auto ahead = ahead_read_.begin(); known && ahead != ahead_read_.end(); ++ahead) {
      if (!(ahead->stamp == stamp)) continue;
      // The read-ahead arrays are moved into the mesh and the entry is erased, so each entry
      // serves one import only; later imports come from read_.
      mesh = Importers::MeshFromArrays(name, path, std::move(ahead->arrays));
      ahead_read_.erase(ahead);
      break;
    }
    // Also reached when the file is unknown; if this throws, the exception leaves through the lock
    // guard and read_ is unchanged.
    if (mesh == nullptr) mesh = Importers::ImportMeshInProcess(name, path);
    if (known) {
      Entry& entry = read_[path];
      entry.stamp = stamp;
      // read_ holds a separate Mesh that shares the arrays, so the returned mesh stays the
      // caller's to own and change.
      entry.mesh = Copy(name, *mesh);
    }
    return mesh;
  }

 private:
  struct Entry {
    FileStamp stamp;
    std::unique_ptr<Mesh> mesh;
  };
  struct Ahead {
    FileStamp stamp;
    MeshArrays arrays;
  };

  static std::unique_ptr<Mesh> Copy(const std::string& name, const Mesh& source) {
    auto mesh = std::make_unique<Mesh>(name, source.GetMeshType());
    mesh->SetPath(source.GetPath());
    mesh->ShareArraysOf(source);
    return mesh;
  }

  std::mutex mutex_;
  std::map<std::string, Entry> read_;
  bool read_ahead_ = false;
  std::thread ahead_;
  std::vector<Ahead> ahead_read_;
};

// Function-local static: built on first use and shared by every AssetManager in the process.
LibraryMeshes& Library() {
  static LibraryMeshes library;
  return library;
}

// The Get methods answer the three default names from the held-apart defaults before any map
// lookup.
const char kDefaultTexture[] = "Default Texture";
const char kDefaultShader[] = "Default Shader";
const char kDefaultMaterial[] = "Default Material";
const char kBlinnPhongShader[] = "Blinn-Phong Shader";
const char kBlinnPhongMaterial[] = "Blinn-Phong Material";
const char kBlinnPhongVertex[] = "Blinn Phong Vert";
const char kBlinnPhongFragment[] = "Blinn Phong Frag";

void LogNotImported(const char* kind, const std::string& name) {
  Debug::Log.WriteLine(std::string(kind) + " not imported \"" + name + "\"", Priority::Error);
}

// Translation x rotation about x, then y, then z (degrees) x scale, as a
// transform component composes its matrix.
glm::mat4 ComposeMatrix(glm::vec3 translation, glm::vec3 rotation_degrees, glm::vec3 scale) {
  // glm::rotate and glm::scale multiply on the right, so a point is scaled first, then turned
  // about z, y and x, and translated last.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), translation);
  m = glm::rotate(m, glm::radians(rotation_degrees.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(rotation_degrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(rotation_degrees.z), glm::vec3(0, 0, 1));
  return glm::scale(m, scale);
}

}  // namespace

// Follows one filed asset's renames so that the manager re-files it.
class AssetManager::NameWatcher {
 public:
  // Subscribes on construction and unsubscribes on destruction, so dropping a watcher from
  // watchers_ is enough to stop following that asset.
  NameWatcher(AssetManager& manager, Asset& asset)
      : manager_(manager), asset_(asset), filed_name_(asset.GetName()) {
    asset_.name_changed_.Add(this, &NameWatcher::OnNameChanged);
  }
  ~NameWatcher() { asset_.name_changed_.Remove(this, &NameWatcher::OnNameChanged); }

  // Passes the new name on, while filed_name_ still holds the key the asset is filed under, which
  // OnAssetRenamed needs in order to find it.
  void OnNameChanged(std::string name) { manager_.OnAssetRenamed(*this, name); }

  Asset& asset() const { return asset_; }
  const std::string& filed_name() const { return filed_name_; }
  void set_filed_name(const std::string& name) { filed_name_ = name; }

 private:
  AssetManager& manager_;
  Asset& asset_;
  std::string filed_name_;
};

AssetManager::AssetManager(ShaderFactory& factory)
    : blinn_phong_vertex_source_(BlinnPhongSource::kVertex),
      blinn_phong_fragment_source_(BlinnPhongSource::kFragment),
      factory_(factory) {
  // Runs in the body, after every member is initialized, since it uses factory_ and the
  // Blinn-Phong sources.
  BuildLibrary();
}

AssetManager::~AssetManager() {
  // Nobody is notified. Watchers go first (they unsubscribe from live
  // assets); materials before the programs and textures they refer to.
  watchers_.clear();
  materials_.clear();
  shader_programs_.clear();
  meshes_.clear();
  textures_.clear();
  // The defaults go last because CreateMaterial starts every material on the default shader
  // program.
  default_material_.reset();
  default_shader_program_.reset();
  default_texture_.reset();
}

template <typename T>
T* AssetManager::File(AssetMap<T>& map, std::unique_ptr<T> asset) {
  // Precondition: the name is not filed yet (the Create methods test this, and FileInPlace comes
  // here only on a miss), since emplace keeps an existing entry and would drop the new asset.
  T* filed = asset.get();
  const std::string name = filed->GetName();
  map.emplace(name, std::move(asset));
  ForgetUnavailable(filed->GetType(), name);
  watchers_[filed->GetUID()] = std::make_unique<NameWatcher>(*this, *filed);
  // Announced last, so listeners already find the asset filed and watched, and any kept
  // unavailable entry for that name gone.
  asset_created_.Invoke(*filed);
  return filed;
}

template <typename T>
void AssetManager::FileInPlace(AssetMap<T>& map, std::unique_ptr<T> asset) {
  auto it = map.find(asset->GetName());
  if (it == map.end()) {
    File(map, std::move(asset));
    return;
  }
  // The entry changes hands first, so that no listener below finds the old asset filed.
  std::unique_ptr<T> previous = std::exchange(it->second, std::move(asset));
  T* replacement = it->second.get();
  const uint64_t previous_uid = previous->GetUID();
  const uint64_t uid = replacement->GetUID();
  watchers_.erase(previous_uid);
  // The old watcher goes, and a new one follows the replacement, which has its own uid.
  watchers_[uid] = std::make_unique<NameWatcher>(*this, *replacement);
  ForgetUnavailable(replacement->GetType(), it->first);
  asset_deleted_.Invoke(previous_uid);
  asset_created_.Invoke(*replacement);
  // The references move on, unless a listener has unloaded the replacement meanwhile: they then
  // let go, as an unload of the old asset would have made them.
  if (watchers_.count(uid) != 0) previous->replaced_.Invoke(*replacement);
  // previous is destroyed only at return, so its sets run on a live asset; a ResourceProperty that
  // moved on in replaced_ has already left deleted_ and is not cleared.
  previous->deleted_.Invoke();
}

template <typename T>
void AssetManager::Unload(AssetMap<T>& map, const std::string& name) {
  auto it = map.find(name);
  if (it == map.end()) return;
  T* asset = it->second.get();
  const uint64_t uid = asset->GetUID();
  // Manager listeners hear first, then the asset's own deleted_ set clears each ResourceProperty
  // that refers to the asset; the asset is still filed and alive throughout.
  asset_deleted_.Invoke(uid);
  asset->deleted_.Invoke();
  // A listener may have unloaded or re-filed the asset meanwhile; erase the
  // entry that still holds it, if any.
  it = map.find(name);
  if (it == map.end() || it->second.get() != asset) return;
  watchers_.erase(uid);
  // Erasing destroys the asset; the watcher was erased first, so its destructor still finds the
  // asset's name_changed_ set alive.
  map.erase(it);
}

template <typename T>
void AssetManager::Refile(AssetMap<T>& map, Asset& asset, const std::string& filed_name,
                          const std::string& new_name) {
  auto it = map.find(filed_name);
  // Ignores stale notices: the key must still hold this very asset.
  if (it == map.end() || it->second.get() != &asset) return;
  // On a clash the asset keeps its old key and filed_name_, so its name and key differ until it is
  // renamed again; renaming it back to the old key is then a no-op.
  if (map.count(new_name) != 0) {
    Debug::Log.WriteLine("Asset name \"" + new_name + "\" is taken; \"" + filed_name +
                             "\" stays filed under its former name",
                         Priority::Warning);
    return;
  }
  // extract and insert move the same node, so the unique_ptr and every pointer to the asset stay
  // valid.
  auto node = map.extract(it);
  node.key() = new_name;
  map.insert(std::move(node));
  watchers_[asset.GetUID()]->set_filed_name(new_name);
  ForgetUnavailable(asset.GetType(), new_name);
}

void AssetManager::ForgetUnavailable(AssetType type, const std::string& name) {
  // A live asset filed under a kept entry's name, by an import, a creation or a rename, takes
  // its place.
  for (auto it = unavailable_.begin(); it != unavailable_.end(); ++it) {
    // Removes at most one entry, since RememberUnavailable keeps one entry per kind and name.
    if (it->type == type && it->name == name) {
      unavailable_.erase(it);
      return;
    }
  }
}

void AssetManager::OnAssetRenamed(NameWatcher& watcher, const std::string& new_name) {
  if (new_name == watcher.filed_name()) return;
  Asset& asset = watcher.asset();
  // Copied because Refile updates the watcher's filed name while this value is still being passed
  // in as filed_name.
  const std::string filed_name = watcher.filed_name();
  switch (asset.GetType()) {
    case AssetType::Texture: Refile(textures_, asset, filed_name, new_name); break;
    case AssetType::Mesh: Refile(meshes_, asset, filed_name, new_name); break;
    case AssetType::Material: Refile(materials_, asset, filed_name, new_name); break;
    case AssetType::ShaderProgram: Refile(shader_programs_, asset, filed_name, new_name); break;
  }
}

Mesh* AssetManager::CreateMesh(const std::string& name, MeshType type, bool not_saved,
                               bool hidden) {
  // A taken name returns null and makes and files nothing.
  if (meshes_.count(name) != 0) return nullptr;
  auto mesh = std::make_unique<Mesh>(name, type);
  mesh->SetNotSaved(not_saved);
  mesh->SetHidden(hidden);
  return File(meshes_, std::move(mesh));
}

ShaderProgram* AssetManager::CreateShaderProgram(const std::string& name, bool internal) {
  if (shader_programs_.count(name) != 0) return nullptr;
  std::unique_ptr<ShaderProgram> program = factory_.CreateShaderProgram(name);
  // internal sets both flags, so such a program is neither saved nor listed.
  program->SetNotSaved(internal);
  program->SetHidden(internal);
  return File(shader_programs_, std::move(program));
}

Material* AssetManager::CreateMaterial(const std::string& name, bool internal) {
  if (materials_.count(name) != 0) return nullptr;
  // Each new material starts on the default shader program.
  auto material = std::make_unique<Material>(name, default_shader_program_.get());
  material->SetNotSaved(internal);
  material->SetHidden(internal);
  return File(materials_, std::move(material));
}

bool AssetManager::LoadMesh(const std::string& name, const std::string& path) {
  return LoadMeshWith(name, path, &Importers::ImportMesh);
}

void AssetManager::LoadBuiltinMesh(const std::string& name, const std::string& path) {
  LoadMeshWith(name, path, &Importers::ImportMeshInProcess);
}

template <typename Import>
bool AssetManager::LoadMeshWith(const std::string& name, const std::string& path,
                                Import import) {
  std::unique_ptr<Mesh> mesh;
  // Only std::exception is caught and logged; on failure the maps are untouched.
  try {
    mesh = import(name, path);
  } catch (const std::exception& e) {
    Debug::Log.WriteLine(e.what(), Priority::Error);
    return false;
  }
  // Replaces any mesh of the same name in place, moving references to the new mesh.
  FileInPlace(meshes_, std::move(mesh));
  return true;
}

bool AssetManager::LoadTexture(const std::string& name, const std::string& path) {
  return LoadTextureWith(name, path, &Importers::ImportTexture);
}

void AssetManager::LoadBuiltinTexture(const std::string& name, const std::string& path) {
  // The success flag is dropped; a failure has already been logged.
  LoadTextureWith(name, path, &Importers::ImportTextureInProcess);
}

template <typename Import>
bool AssetManager::LoadTextureWith(const std::string& name, const std::string& path,
                                   Import import) {
  std::unique_ptr<Texture> texture;
  try {
    texture = import(name, path);
  } catch (const std::exception& e) {
    Debug::Log.WriteLine(e.what(), Priority::Error);
    return false;
  }
  FileInPlace(textures_, std::move(texture));
  return true;
}

void AssetManager::RememberUnavailable(AssetType type, const std::string& name,
                                       const std::string& path) {
  // Remembering a known kind and name again only updates its path, so entries stay unique.
  for (UnavailableAsset& kept : unavailable_) {
    if (kept.type == type && kept.name == name) {
      kept.path = path;
      return;
    }
  }
  unavailable_.push_back({type, name, path});
}

// The pointer is into unavailable_ and is invalidated by the next Remember or Forget that changes
// the vector.
const AssetManager::UnavailableAsset* AssetManager::FindUnavailable(
    AssetType type, const std::string& name) const {
  for (const UnavailableAsset& kept : unavailable_) {
    if (kept.type == type && kept.name == name) return &kept;
  }
  return nullptr;
}

std::string AssetManager::ResolvePath(const std::string& path) const {
  return AssetPath::Resolve(path, scene_folder_);
}

bool AssetManager::IsLibraryMesh(const Mesh& mesh) const {
  // Linear search by uid: a library mesh replaced in place gets a new uid and stops counting.
  // BuildLibrary records the uids of the generated meshes only.
  for (uint64_t uid : library_mesh_uids_) {
    if (uid == mesh.GetUID()) return true;
  }
  return false;
}

const Asset* AssetManager::FindAsset(AssetType type, const std::string& name) const {
  // The defaults live outside the maps, so their names find nothing here.
  const auto find = [&name](const auto& map) -> const Asset* {
    auto it = map.find(name);
    return it != map.end() ? it->second.get() : nullptr;
  };
  switch (type) {
    case AssetType::Texture: return find(textures_);
    case AssetType::Mesh: return find(meshes_);
    case AssetType::Material: return find(materials_);
    case AssetType::ShaderProgram: return find(shader_programs_);
  }
  return nullptr;
}

Texture* AssetManager::GetTexture(const std::string& name) {
  // A filed asset with a default's name is shadowed by the default here.
  if (name == kDefaultTexture) return default_texture_.get();
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.get();
  LogNotImported("Texture", name);
  return default_texture_.get();
}

Material* AssetManager::GetMaterial(const std::string& name) {
  if (name == kDefaultMaterial) return default_material_.get();
  auto it = materials_.find(name);
  if (it != materials_.end()) return it->second.get();
  LogNotImported("Material", name);
  return default_material_.get();
}

ShaderProgram* AssetManager::GetShaderProgram(const std::string& name) {
  if (name == kDefaultShader) return default_shader_program_.get();
  auto it = shader_programs_.find(name);
  if (it != shader_programs_.end()) return it->second.get();
  LogNotImported("ShaderProgram", name);
  return default_shader_program_.get();
}

Mesh* AssetManager::GetMesh(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second.get();
  LogNotImported("Mesh", name);
  // Falls back to the mesh filed as "default", or null when there is none.
  auto fallback = meshes_.find("default");
  return fallback != meshes_.end() ? fallback->second.get() : nullptr;
}

Material* AssetManager::GetShapeMaterial() {
  // Looked up by uid, so a rename keeps it the shape material; if it was unloaded or replaced, the
  // name lookup below takes over and can fall back to the default material.
  for (const auto& entry : materials_) {
    if (entry.second->GetUID() == shape_material_uid_) return entry.second.get();
  }
  return GetMaterial(kBlinnPhongMaterial);
}

const std::vector<AssetManager::BuiltinStage>& AssetManager::BuiltinStages() {
  // Built once, on first call, and shared by every manager.
  static const std::vector<BuiltinStage> stages = {
      {kBlinnPhongVertex, ShaderType::Vertex, kBlinnPhongShader},
      {kBlinnPhongFragment, ShaderType::Fragment, kBlinnPhongShader},
  };
  return stages;
}

const std::string* AssetManager::GetBuiltinStageSource(const std::string& label) const {
  // Points into this manager's members; other labels give null.
  if (label == kBlinnPhongVertex) return &blinn_phong_vertex_source_;
  if (label == kBlinnPhongFragment) return &blinn_phong_fragment_source_;
  return nullptr;
}

void AssetManager::UnloadTexture(const std::string& name) { Unload(textures_, name); }
void AssetManager::UnloadMesh(const std::string& name) { Unload(meshes_, name); }
void AssetManager::UnloadMaterial(const std::string& name) { Unload(materials_, name); }
void AssetManager::UnloadShaderProgram(const std::string& name) { Unload(shader_programs_, name); }

namespace {
template <typename T>
std::vector<T*> List(const std::map<std::string, std::unique_ptr<T>>& map) {
  std::vector<T*> out;
  out.reserve(map.size());
  // std::map order, so the lists are sorted by filed name; the pointers do not own.
  for (const auto& entry : map) out.push_back(entry.second.get());
  return out;
}
}  // namespace

std::vector<Texture*> AssetManager::GetTextures() const { return List(textures_); }
std::vector<Material*> AssetManager::GetMaterials() const { return List(materials_); }
std::vector<Mesh*> AssetManager::GetMeshes() const { return List(meshes_); }
std::vector<ShaderProgram*> AssetManager::GetShaderPrograms() const {
  return List(shader_programs_);
}

void AssetManager::ReadLibraryAhead(const std::string& directory) {
  Library().ReadAhead(directory);
}

void AssetManager::FinishLibraryReadAhead() { Library().FinishReadAhead(); }

void AssetManager::BuildLibrary() {
  // 1-3: the defaults, held apart and never announced.
  const unsigned char magenta_black[16] = {255, 0, 255, 255, 0, 0, 0, 255,
                                           0, 0, 0, 255, 255, 0, 255, 255};
  default_texture_ = std::make_unique<Texture>(kDefaultTexture, 2, 2, magenta_black);
  default_shader_program_ = factory_.CreateShaderProgram(kDefaultShader);
  default_material_ = std::make_unique<Material>(kDefaultMaterial, default_shader_program_.get());

  // 4-7: generated meshes, saved with the scene's code rather than its file.
  auto generated = [this](const char* name) {
    // Created not saved and hidden, then shown again: listed, but not written to the scene file.
    Mesh* mesh = CreateMesh(name, MeshType::Triangles, true, true);
    mesh->SetHidden(false);
    library_mesh_uids_.push_back(mesh->GetUID());
    return mesh;
  };
  Mesh* cube = generated("Cube");
  // Arrow's Append reads cube and pyramid, so both are built first.
  BuiltinMeshes::BuildCube(*cube);
  Mesh* pyramid = generated("Pyramid");
  BuiltinMeshes::BuildPyramid(*pyramid);
  BuiltinMeshes::BuildBanana(*generated("Banana"));
  Mesh* arrow = generated("Arrow");
  // Shaft from y = 0 to 0.28, then the head centred on the origin, apex down.
  arrow->Append(*cube, ComposeMatrix({0, 0.14f, 0}, {0, 0, 0}, {0.01f, 0.28f, 0.01f}));
  // Scaled to 0.07 and turned 180 degrees about x, which flips y.
  arrow->Append(*pyramid, ComposeMatrix({0, 0, 0}, {180, 0, 0}, {0.07f, 0.07f, 0.07f}));

  // 8-11: imported meshes.
  for (const auto& [name, path] : kLibraryMeshFiles) {
    std::unique_ptr<Mesh> mesh;
    try {
      // Goes through the shared cache, so managers after the first share arrays instead of
      // importing; a failure skips that one mesh only.
      mesh = Library().Import(name, path);
    } catch (const std::exception& e) {
      Debug::Log.WriteLine(e.what(), Priority::Error);
      continue;
    }
    // FileInPlace replaces a mesh already filed under the name rather than keeping both.
    FileInPlace(meshes_, std::move(mesh));
  }

  // 12-14: the textured program and material with the checker texture.
  ShaderProgram* textured = CreateShaderProgram("Textured Shader", false);
  textured->SetShader("assets/texture.vert", ShaderType::Vertex);
  textured->SetShader("assets/texture.frag", ShaderType::Fragment);
  Material* textured_material = CreateMaterial("Textured Material", false);
  // Looked up by name rather than through textured, which gives the same program while it is
  // filed.
  textured_material->GetShaderProperty()->Set(GetShaderProgram("Textured Shader"));
  // If the image fails to load, GetTexture below logs it and the material gets the default
  // texture.
  LoadBuiltinTexture("Checkers Texture", "assets/checkers.png");
  SetChildValue(textured_material->GetInputs(), "DiffuseMap", GetTexture("Checkers Texture"));

  // 15-16: Blinn-Phong from the sources held here.
  ShaderProgram* blinn_phong = CreateShaderProgram(kBlinnPhongShader, false);
  blinn_phong->SetShader(kBlinnPhongVertex, blinn_phong_vertex_source_, ShaderType::Vertex);
  blinn_phong->SetShader(kBlinnPhongFragment, blinn_phong_fragment_source_, ShaderType::Fragment);
  Material* blinn_phong_material = CreateMaterial(kBlinnPhongMaterial, false);
  // Remembered by uid for GetShapeMaterial.
  shape_material_uid_ = blinn_phong_material->GetUID();
  blinn_phong_material->GetShaderProperty()->Set(GetShaderProgram(kBlinnPhongShader));
  SetChildValue(blinn_phong_material->GetInputs(), "Shininess", 20.0f);
  SetChildValue(blinn_phong_material->GetInputs(), "AmbientColor", glm::vec3(0.1f, 0, 0));
  SetChildValue(blinn_phong_material->GetInputs(), "DiffuseColor", glm::vec3(1, 0, 0));

  // 17-23: the unlit program and its colour materials, internal.
  ShaderProgram* unlit = CreateShaderProgram("Unlit Shader", true);
  unlit->SetShader("assets/default.vert", ShaderType::Vertex);
  unlit->SetShader("assets/default.frag", ShaderType::Fragment);
  // Each colour material gets the unlit program by name and its own Color.
  auto unlit_material = [this](const char* name, glm::vec3 color) {
    Material* material = CreateMaterial(name, true);
    material->GetShaderProperty()->Set(GetShaderProgram("Unlit Shader"));
    SetChildValue(material->GetInputs(), "Color", color);
  };
  unlit_material("Unlit Material", {0.5f, 0.5f, 0.5f});
  unlit_material("Red", {0.84f, 0, 0});
  unlit_material("Green", {0.13f, 0.7f, 0.3f});
  unlit_material("Blue", {0.25f, 0.28f, 0.8f});
  unlit_material("Yellow", {0.7f, 0.7f, 0});
  unlit_material("Gray", {0.6f, 0.6f, 0.6f});

  // 24-27: normals and wireframe display, internal.
  ShaderProgram* normals = CreateShaderProgram("Normals Shader", true);
  normals->SetShader("assets/normals.vert", ShaderType::Vertex);
  normals->SetShader("assets/normals.frag", ShaderType::Fragment);
  normals->SetShader("assets/normals.geom", ShaderType::Geometry);
  Material* normals_material = CreateMaterial("Normals Material", true);
  normals_material->GetShaderProperty()->Set(GetShaderProgram("Normals Shader"));
  SetChildValue(normals_material->GetInputs(), "NormalLength", 0.1f);
  SetChildValue(normals_material->GetInputs(), "NormalColor", glm::vec3(0, 1, 0));

  ShaderProgram* wireframe = CreateShaderProgram("Wireframe Shader", true);
  wireframe->SetShader("assets/wireframe.vert", ShaderType::Vertex);
  wireframe->SetShader("assets/wireframe.frag", ShaderType::Fragment);
  wireframe->SetShader("assets/wireframe.geom", ShaderType::Geometry);
  CreateMaterial("Wireframe Material", true)
      ->GetShaderProperty()
      ->Set(GetShaderProgram("Wireframe Shader"));

  // 28-30: colour picking and highlighting, internal.
  ShaderProgram* picking = CreateShaderProgram("_mouse Color Picking Shader", true);
  picking->SetShader("assets/internal/position.vert", ShaderType::Vertex);
  picking->SetShader("assets/internal/position.frag", ShaderType::Fragment);
  Material* picking_material = CreateMaterial("_mouse Color Picking Material", true);
  picking_material->GetShaderProperty()->Set(GetShaderProgram("_mouse Color Picking Shader"));
  SetChildValue(picking_material->GetInputs(), "object_id", 0);
  // The highlight reuses the unlit program with a fixed Color.
  Material* highlight = CreateMaterial("_mouse Highlight Material", true);
  highlight->GetShaderProperty()->Set(GetShaderProgram("Unlit Shader"));
  SetChildValue(highlight->GetInputs(), "Color", glm::vec3(1, 1, 0));
}
