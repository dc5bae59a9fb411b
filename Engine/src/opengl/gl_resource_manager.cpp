#include "opengl/gl_resource_manager.h"

#include <string>

#include "opengl/gl_mesh.h"
#include "opengl/gl_name_release.h"
#include "opengl/gl_shader_program.h"
#include "opengl/gl_texture_2d.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"

namespace {

// Stops watching the assets that still live; the copies go with the maps.
template <typename Map>
void StopWatching(Map& map, Cacheable::Watcher* watcher) {
  for (auto& entry : map) {
    if (Cacheable* source = entry.second->GetSource()) source->RemoveWatcher(watcher);
  }
}

// Moves the copy kept under `uid`, if any, to the released list; true when there was one.
template <typename Map, typename List>
bool MoveToReleased(Map& map, List& released, uint64_t uid) {
  auto found = map.find(uid);
  if (found == map.end()) return false;
  found->second->SetSource(nullptr);  // the asset is going: never follow it again
  released.push_back(std::move(found->second));
  map.erase(found);
  return true;
}

// Watch keys of shared mesh arrays: their serial with the top bit set, apart from asset uids.
constexpr uint64_t kSharedArraysKey = 1ull << 63;

}  // namespace

GLResourceManager::GLResourceManager() {
  textures_.max_load_factor(1.0f);
  meshes_.max_load_factor(1.0f);
  shared_meshes_.max_load_factor(1.0f);
  shader_programs_.max_load_factor(1.0f);
}

GLResourceManager::~GLResourceManager() {
  StopWatching(textures_, this);
  StopWatching(meshes_, this);
  StopWatching(shared_meshes_, this);
  StopWatching(shader_programs_, this);
}

void GLResourceManager::OnSourceDestroyed(uint64_t uid) {
  if ((uid & kSharedArraysKey) != 0) {
    MoveToReleased(shared_meshes_, released_meshes_, uid & ~kSharedArraysKey);
    return;
  }
  // Uids are shared by every kind of asset, so one map at most holds the key.
  if (MoveToReleased(meshes_, released_meshes_, uid)) return;
  if (MoveToReleased(textures_, released_textures_, uid)) return;
  MoveToReleased(shader_programs_, released_programs_, uid);
}

void GLResourceManager::ReleaseUnused(std::vector<uint64_t>* freed_programs) {
  if (freed_programs != nullptr) {
    for (const auto& program : released_programs_) freed_programs->push_back(program->GetUID());
  }
  released_meshes_.clear();
  released_textures_.clear();
  released_programs_.clear();
  DeleteReleasedGLNames();
}

GLMesh& GLResourceManager::GetGLMesh(Mesh& mesh) {
  const MeshData& data = mesh.GetData();
  if (data.IsShared()) {
    std::unique_ptr<GLMesh>& shared = shared_meshes_[data.GetSerial()];
    if (!shared) {
      shared = std::make_unique<GLMesh>(mesh);
      // The copy follows the arrays, which outlive any one of the meshes holding them.
      auto& source = const_cast<MeshData&>(data);
      shared->SetSource(&source);
      shared->SetVersion(source.GetVersion());
      source.AddWatcher(this, data.GetSerial() | kSharedArraysKey);
    }
    // Meshes of another type holding the same arrays draw from copies of their own.
    if (shared->GetMeshType() == mesh.GetMeshType()) return *shared;
  }
  std::unique_ptr<GLMesh>& entry = meshes_[mesh.GetUID()];
  if (!entry) {
    entry = std::make_unique<GLMesh>(mesh);
    mesh.AddWatcher(this, mesh.GetUID());
  } else if (entry->GetVersion() == entry->GetSource()->GetVersion()) {
    return *entry;
  } else {
    entry->SetMeshData(mesh);
  }
  entry->SetVersion(mesh.GetVersion());
  return *entry;
}

GLTexture2D& GLResourceManager::GetGLTexture2D(Texture& texture) {
  std::unique_ptr<GLTexture2D>& entry = textures_[texture.GetUID()];
  if (!entry) {
    entry = std::make_unique<GLTexture2D>(texture);
    texture.AddWatcher(this, texture.GetUID());
  } else if (entry->GetVersion() == entry->GetSource()->GetVersion()) {
    return *entry;
  } else {
    entry->SetTextureData(texture);
  }
  entry->SetVersion(texture.GetVersion());
  return *entry;
}

GLShaderProgram& GLResourceManager::GetGLShaderProgram(ShaderProgram& program) {
  std::unique_ptr<GLShaderProgram>& entry = shader_programs_[program.GetUID()];
  if (!entry) {
    entry = std::make_unique<GLShaderProgram>(program);
    program.AddWatcher(this, program.GetUID());
  } else if (entry->GetVersion() == entry->GetSource()->GetVersion()) {
    return *entry;
  } else {
    // Only the sources the asset accepted are re-set; the copy's file paths stay as they are.
    static const char* const kLabels[] = {"Vertex", "Fragment", "Geometry"};
    const ShaderType stages[] = {ShaderType::Vertex, ShaderType::Fragment, ShaderType::Geometry};
    for (int i = 0; i < 3; ++i) {
      const std::string source = program.GetShaderSource(stages[i]);
      if (!source.empty()) entry->SetShader(kLabels[i], source, stages[i]);
    }
  }
  entry->SetVersion(program.GetVersion());
  return *entry;
}
