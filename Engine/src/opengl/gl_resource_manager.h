#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class GLMesh;
class GLShaderProgram;
class GLTexture2D;
class Mesh;
class ShaderProgram;
class Texture;

// A renderer's own cache of GPU copies of assets: one GLTexture2D, GLMesh or GLShaderProgram per
// asset, keyed by the asset's uid.
//
// A copy is built by the first request for its asset and rebuilt in place, under its existing GL
// names, by the first request after the asset's version moved on; an unchanged asset costs one
// lookup and one comparison. Entries are never removed while the cache lives: uids are not
// reused, so the entry of an unloaded asset is simply never asked for again, and its pointer to
// the asset is never followed. The cache owns its copies and deletes their GL objects with
// itself, so it must be destroyed with an OpenGL context of the share group current. GUI thread
// only.
class GLResourceManager {
 public:
  GLResourceManager();
  ~GLResourceManager();

  GLResourceManager(const GLResourceManager&) = delete;
  GLResourceManager& operator=(const GLResourceManager&) = delete;

  // The up-to-date copy of the asset, valid while the cache lives. An OpenGL context must be
  // current.
  GLMesh& GetGLMesh(Mesh& mesh);
  GLTexture2D& GetGLTexture2D(Texture& texture);
  GLShaderProgram& GetGLShaderProgram(ShaderProgram& program);

 private:
  std::unordered_map<uint64_t, std::unique_ptr<GLTexture2D>> textures_;
  std::unordered_map<uint64_t, std::unique_ptr<GLMesh>> meshes_;
  std::unordered_map<uint64_t, std::unique_ptr<GLShaderProgram>> shader_programs_;
};
