#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "callback_set.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"

class Asset;
class Material;
class ShaderFactory;
class ShaderProgram;
class Texture;

// Owns every texture, mesh, material and shader program of one scene, files
// each kind by name, hands assets out by name with fallbacks, and announces
// every asset it adds or unloads. Construction builds the built-in library
// that every new scene has; it needs a current OpenGL context, because the
// factory's programs compile at once, and the working directory set to the
// folder that holds "assets".
//
// Each kind has its own map, ordered byte-wise by name; no entry is null. The
// three defaults (texture, shader program, material) live apart: they are
// never listed, saved or unloaded. An asset that is renamed (its name field
// assigned and its name-changed set fired) is re-filed under its new name,
// unless another asset of its kind already has that name.
class AssetManager {
 public:
  explicit AssetManager(ShaderFactory& factory);
  ~AssetManager();

  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // Starts reading the library's mesh files below `directory` (the folder that holds "assets")
  // on a thread of their own, once per run, so that building the first library waits for that
  // reading instead of doing it. What the library holds stays the same: a file it names that is
  // not the one read ahead, or that could not be read, is imported when the library is built.
  static void ReadLibraryAhead(const std::string& directory);
  // Waits until that reading, if any, is done.
  static void FinishLibraryReadAhead();

  // Each returns null, changing nothing, when the name is taken in its kind;
  // otherwise files the new asset, announces it and returns it. `internal`
  // sets both the not-saved and the hidden flag.
  Mesh* CreateMesh(const std::string& name, MeshType type, bool not_saved, bool hidden);
  ShaderProgram* CreateShaderProgram(const std::string& name, bool internal);
  Material* CreateMaterial(const std::string& name, bool internal);

  // Import a file under `name`. A failed import is logged and keeps any
  // asset already filed under that name, and everything that refers to it.
  // A successful one puts the new asset in its place: the old one's deletion
  // is announced, then the new one's creation; every resource property that
  // referred to the old asset then refers to the new one (each notifying as
  // Set does), and the old asset is destroyed. A mesh file is imported in the
  // helper process (Importers::ImportMesh). True when the import succeeded.
  bool LoadMesh(const std::string& name, const std::string& path);
  bool LoadTexture(const std::string& name, const std::string& path);

  // An entry of the scene file that could not be imported (its file is missing or unreadable):
  // kept by name and path so that saving the scene writes it back as it was.
  struct UnavailableAsset {
    AssetType type;
    std::string name;
    std::string path;
  };
  // Keeps the entry, in place of an earlier one of the same kind and name. Filing an asset of
  // that kind under that name (an import that works, a creation, a rename) forgets it.
  void RememberUnavailable(AssetType type, const std::string& name, const std::string& path);
  // The kept entries, in the order they were first kept.
  const std::vector<UnavailableAsset>& GetUnavailableAssets() const { return unavailable_; }
  // The kept entry of that kind and name; null when there is none.
  const UnavailableAsset* FindUnavailable(AssetType type, const std::string& name) const;

  // The folder of the scene file these assets were read from (AssetPath::SceneFolder), which the
  // file's relative paths are read from (AssetPath::Resolve). Empty for a scene not read from a
  // file.
  void SetSceneFolder(const std::string& folder) { scene_folder_ = folder; }
  const std::string& GetSceneFolder() const { return scene_folder_; }
  // The file to import for a path that the scene file names (AssetPath::Resolve).
  std::string ResolvePath(const std::string& path) const;

  // True for the meshes the library generates itself ("Cube", "Pyramid", "Banana", "Arrow"),
  // which every scene rebuilds and no file stores.
  bool IsLibraryMesh(const Mesh& mesh) const;

  // The asset of that kind filed under `name`, null when there is none; logs
  // nothing, and no default stands in.
  const Asset* FindAsset(AssetType type, const std::string& name) const;

  // Look-ups never create anything. An unknown name is logged; textures,
  // materials and programs then fall back to their default, meshes to the
  // mesh filed as "default", if any, else null.
  Texture* GetTexture(const std::string& name);
  Material* GetMaterial(const std::string& name);
  ShaderProgram* GetShaderProgram(const std::string& name);
  Mesh* GetMesh(const std::string& name);

  // The material new shapes get: the library's Blinn-Phong material, found by identity so that
  // renaming it changes nothing; once it is unloaded, the material filed under its built-in
  // name, with the usual fallback.
  Material* GetShapeMaterial();

  Texture* GetDefaultTexture() const { return default_texture_.get(); }
  ShaderProgram* GetDefaultShaderProgram() const { return default_shader_program_.get(); }
  Material* GetDefaultMaterial() const { return default_material_.get(); }

  // Unknown names are ignored. Otherwise: asset-deleted fires with the uid,
  // then the asset's own deleted set, then the asset is destroyed.
  void UnloadTexture(const std::string& name);
  void UnloadMesh(const std::string& name);
  void UnloadMaterial(const std::string& name);
  void UnloadShaderProgram(const std::string& name);

  // Filed assets of each kind in name order; hidden and not-saved ones
  // included, the defaults not.
  std::vector<Texture*> GetTextures() const;
  std::vector<Material*> GetMaterials() const;
  std::vector<Mesh*> GetMeshes() const;
  std::vector<ShaderProgram*> GetShaderPrograms() const;

  // A shader stage whose source the library holds in memory rather than in a file: its label,
  // the stage, and the name of the built-in program made from it.
  struct BuiltinStage {
    const char* label;
    ShaderType type;
    const char* program;
  };
  static const std::vector<BuiltinStage>& BuiltinStages();
  // The source held under a label of BuiltinStages(); null for any other label.
  const std::string* GetBuiltinStageSource(const std::string& label) const;

  CallbackSet<Asset&> asset_created_;
  CallbackSet<uint64_t> asset_deleted_;

 private:
  template <typename T>
  using AssetMap = std::map<std::string, std::unique_ptr<T>>;
  class NameWatcher;

  template <typename T>
  T* File(AssetMap<T>& map, std::unique_ptr<T> asset);
  // File for an imported asset: in the place of the asset filed under its name, if any.
  template <typename T>
  void FileInPlace(AssetMap<T>& map, std::unique_ptr<T> asset);
  template <typename T>
  void Unload(AssetMap<T>& map, const std::string& name);
  template <typename T>
  void Refile(AssetMap<T>& map, Asset& asset, const std::string& filed_name,
              const std::string& new_name);
  void OnAssetRenamed(NameWatcher& watcher, const std::string& new_name);
  void ForgetUnavailable(AssetType type, const std::string& name);

  void BuildLibrary();
  // LoadMesh for the mesh files shipped with the editor: imported in this
  // process, which keeps a new scene's library fast.
  void LoadBuiltinMesh(const std::string& name, const std::string& path);
  template <typename Import>
  bool LoadMeshWith(const std::string& name, const std::string& path, Import import);
  // LoadTexture for the images shipped with the editor, decoded in this process.
  void LoadBuiltinTexture(const std::string& name, const std::string& path);
  template <typename Import>
  bool LoadTextureWith(const std::string& name, const std::string& path, Import import);

  uint64_t shape_material_uid_ = 0;
  std::vector<uint64_t> library_mesh_uids_;
  std::vector<UnavailableAsset> unavailable_;
  std::string scene_folder_;
  std::string blinn_phong_vertex_source_;
  std::string blinn_phong_fragment_source_;
  ShaderFactory& factory_;
  std::unique_ptr<Texture> default_texture_;
  std::unique_ptr<ShaderProgram> default_shader_program_;
  std::unique_ptr<Material> default_material_;
  // One per filed asset; each unsubscribes from its asset when destroyed, so
  // the destructor clears them before any asset goes.
  std::unordered_map<uint64_t, std::unique_ptr<NameWatcher>> watchers_;
  AssetMap<Texture> textures_;
  AssetMap<Material> materials_;
  AssetMap<Mesh> meshes_;
  AssetMap<ShaderProgram> shader_programs_;
};
