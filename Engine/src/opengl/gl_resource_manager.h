#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "resource/cacheable.h"

class GLMesh;
class GLShaderProgram;
class GLTexture2D;
class Mesh;
class ShaderProgram;
class Texture;

// A renderer's own cache of GPU copies of assets: one GLTexture2D, GLMesh or GLShaderProgram per
// asset, keyed by the asset's uid.
//
// Meshes whose arrays are shared (MeshData::IsShared) have one GLMesh per set of arrays and mesh
// type instead, made from the first of them requested and kept, watching the arrays, until the
// last mesh holding them goes; shared arrays never change, so it is never rebuilt.
//
// A copy is built by the first request for its asset and rebuilt in place, under its existing GL
// names, by the first request after the asset's version moved on; an unchanged asset costs one
// lookup and one comparison. The cache watches every asset it holds a copy of: when the asset is
// destroyed, its copy leaves the cache at once (its pointer to the asset is never followed
// again) and is freed, GL objects and all, by the next ReleaseUnused, which the renderer runs at
// the start of every paint with its context current. The cache owns its copies and deletes the
// rest with itself; copies destroyed without a context of their share group current leave their
// names to the next paint. GUI thread only.
class GLResourceManager : private Cacheable::Watcher {
 public:
  GLResourceManager();
  ~GLResourceManager();

  GLResourceManager(const GLResourceManager&) = delete;
  GLResourceManager& operator=(const GLResourceManager&) = delete;

  // The up-to-date copy of the asset, valid while the asset and the cache live. An OpenGL
  // context must be current.
  GLMesh& GetGLMesh(Mesh& mesh);
  GLTexture2D& GetGLTexture2D(Texture& texture);
  GLShaderProgram& GetGLShaderProgram(ShaderProgram& program);

  // Frees the copies whose assets were destroyed, and deletes the GL names that owners of the
  // current context's share group left behind. Appends the uids of the program copies freed to
  // `freed_programs` when given. Cheap when nothing waits. Needs a current context.
  void ReleaseUnused(std::vector<uint64_t>* freed_programs = nullptr);

  // Copies held for live assets, and copies waiting for ReleaseUnused.
  std::size_t GetMeshCount() const { return meshes_.size() + shared_meshes_.size(); }
  std::size_t GetTextureCount() const { return textures_.size(); }
  std::size_t GetShaderProgramCount() const { return shader_programs_.size(); }
  std::size_t GetReleasedCount() const {
    return released_textures_.size() + released_meshes_.size() + released_programs_.size();
  }

 private:
  void OnSourceDestroyed(uint64_t uid) override;

  std::unordered_map<uint64_t, std::unique_ptr<GLTexture2D>> textures_;
  std::unordered_map<uint64_t, std::unique_ptr<GLMesh>> meshes_;
  // By the serial of the shared arrays they were made from.
  std::unordered_map<uint64_t, std::unique_ptr<GLMesh>> shared_meshes_;
  std::unordered_map<uint64_t, std::unique_ptr<GLShaderProgram>> shader_programs_;
  // Copies of destroyed assets, freed by the next ReleaseUnused.
  std::vector<std::unique_ptr<GLTexture2D>> released_textures_;
  std::vector<std::unique_ptr<GLMesh>> released_meshes_;
  std::vector<std::unique_ptr<GLShaderProgram>> released_programs_;
};
