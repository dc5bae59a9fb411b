#include "opengl/gl_resource_manager.h"

#include <string>

#include "opengl/gl_mesh.h"
#include "opengl/gl_shader_program.h"
#include "opengl/gl_texture_2d.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"

GLResourceManager::GLResourceManager() {
  textures_.max_load_factor(1.0f);
  meshes_.max_load_factor(1.0f);
  shader_programs_.max_load_factor(1.0f);
}

GLResourceManager::~GLResourceManager() = default;

GLMesh& GLResourceManager::GetGLMesh(Mesh& mesh) {
  std::unique_ptr<GLMesh>& entry = meshes_[mesh.GetUID()];
  if (!entry) {
    entry = std::make_unique<GLMesh>(mesh);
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
