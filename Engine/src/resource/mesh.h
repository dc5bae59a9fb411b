#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "resource/asset.h"
#include "resource/cacheable.h"

// Topology of a mesh; the values are stable. 1 is reserved and never used.
enum class MeshType : int32_t {
  Triangles = 0,  // indexed through the triangle array
  Lines = 2,      // no indices: consecutive position pairs are segments
};

// A mesh asset: flat vertex arrays and a triangle index list.
//
// Per vertex: 3 position floats, 3 colour floats (r, g, b in 0..1), 2 uv floats and 3 normal
// floats. The vertex count is the position count / 3; colours, uvs and normals are meant to be
// empty or of that length, but nothing enforces it. Triangles are 3 indices each,
// counter-clockwise seen from the front. Every setter and every Append advances the version
// (unless the mesh is a copy with a source), so GPU copies rebuild.
class Mesh : public Asset, public Cacheable {
 public:
  Mesh(const std::string& name, MeshType type);

  AssetType GetType() const override { return AssetType::Mesh; }
  MeshType GetMeshType() const { return mesh_type_; }

  // Each replaces its array with a copy of the argument; no length checks, no notices.
  void SetPositions(const std::vector<float>& positions);
  void SetColors(const std::vector<float>& colors);
  void SetUVs(const std::vector<float>& uvs);
  void SetNormals(const std::vector<float>& normals);
  void SetTriangles(const std::vector<uint32_t>& triangles);
  // The same, taking over the argument's storage.
  void SetPositions(std::vector<float>&& positions);
  void SetUVs(std::vector<float>&& uvs);
  void SetNormals(std::vector<float>&& normals);
  void SetTriangles(std::vector<uint32_t>&& triangles);

  const std::vector<float>& GetPositions() const { return positions_; }
  const std::vector<float>& GetColors() const { return colors_; }
  const std::vector<float>& GetUVs() const { return uvs_; }
  const std::vector<float>& GetNormals() const { return normals_; }
  const std::vector<uint32_t>& GetTriangles() const { return triangles_; }

  // Appends other transformed by m: positions by m * (p, 1), normals by m * (n, 0) without
  // re-normalising, indices raised by this mesh's former vertex count. Uvs and colours, when
  // either mesh has any, are cut or zero-padded to whole vertices on both sides; normals are
  // appended as they are. other may be this mesh.
  void Append(const Mesh& other, glm::mat4 m);

 private:
  // Append's work on arrays that are not this mesh's own.
  void AppendArrays(const std::vector<float>& positions, const std::vector<float>& colors,
                    const std::vector<float>& uvs, const std::vector<float>& normals,
                    const std::vector<uint32_t>& triangles, const glm::mat4& m);

  MeshType mesh_type_;
  std::vector<float> positions_;
  std::vector<float> colors_;
  std::vector<float> uvs_;
  std::vector<float> normals_;
  std::vector<uint32_t> triangles_;
};
