#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "resource/cacheable.h"
#include "resource/mesh.h"

class QOpenGLFunctions_4_0_Core;

// GPU copy of a mesh asset: one vertex array object over five buffers, fed to the fixed
// attribute locations "position" 0, "normal" 1, "color" 2, "texcoord" 3.
//
// The Cacheable source points at the mesh it was made from; the version is the mesh version last
// uploaded. An attribute is enabled only when its array holds exactly one entry per vertex, so a
// draw never reads past a buffer. A triangle mesh whose indices reach past its vertices is
// refused: it is logged once per upload and draws nothing. Needs a current OpenGL context for
// construction, upload and drawing; the GL names belong to this copy alone. The vertex array is
// a container of the context the copy was made in, so it is uploaded and drawn with that context
// current (a renderer's cache, which makes its copies in its view's paints, is used only there).
// Destroyed without a context of its share group current, it leaves its buffers to be deleted on
// the next paint, and its vertex array on the next paint of its own context.
class GLMesh : public Cacheable {
 public:
  explicit GLMesh(const Mesh& mesh);
  virtual ~GLMesh();

  GLMesh(const GLMesh&) = delete;
  GLMesh& operator=(const GLMesh&) = delete;

  // Replaces the whole contents of every buffer from the mesh, reusing the existing GL names.
  void SetMeshData(const Mesh& mesh);

  // Indexed triangles for a triangle mesh with indices, unindexed line segments for a line mesh
  // without indices; anything else, and a refused mesh, draws nothing. The vertex array is
  // unbound afterwards.
  virtual void Render() const;
  // Draws as Render does with the functions of the current context, but leaves the vertex array
  // bound: a caller drawing many meshes in a row unbinds once at the end, which spares the
  // driver re-validating the vertex layout on every draw.
  void Draw(QOpenGLFunctions_4_0_Core& gl) const;

  uint32_t GetVertexArray() const { return vertex_array_; }
  uint32_t GetIndexBuffer() const { return index_buffer_; }
  uint32_t GetPositionBuffer() const { return position_buffer_; }
  uint32_t GetNormalBuffer() const { return normal_buffer_; }
  uint32_t GetColorBuffer() const { return color_buffer_; }
  uint32_t GetTexcoordBuffer() const { return texcoord_buffer_; }
  uint32_t GetVertexCount() const { return vertex_count_; }
  uint32_t GetIndexCount() const { return index_count_; }
  MeshType GetMeshType() const { return mesh_type_; }
  // Whether the last upload held an index at or past the vertex count of a triangle mesh.
  bool IsRefused() const { return refused_; }
  // Whether the last upload's positions are all finite and there is at least one; then every
  // uploaded position lies in the box from GetBoundsMin() to GetBoundsMax().
  bool HasBounds() const { return has_bounds_; }
  const glm::vec3& GetBoundsMin() const { return bounds_min_; }
  const glm::vec3& GetBoundsMax() const { return bounds_max_; }

 private:
  // The box around the first vertex_count_ positions; none when one of them is not finite.
  void FindBounds(const std::vector<float>& positions);

  uint32_t vertex_array_ = 0;
  uint32_t index_buffer_ = 0;
  uint32_t position_buffer_ = 0;
  uint32_t normal_buffer_ = 0;
  uint32_t color_buffer_ = 0;
  uint32_t texcoord_buffer_ = 0;
  uint32_t vertex_count_ = 0;
  uint32_t index_count_ = 0;
  MeshType mesh_type_ = MeshType::Triangles;
  bool refused_ = false;
  bool has_bounds_ = false;
  glm::vec3 bounds_min_{0.0f};
  glm::vec3 bounds_max_{0.0f};
  uint64_t share_group_ = 0;  // the group the buffers were made in
  uint64_t context_ = 0;      // the context the vertex array was made in, and is drawn in
};
