#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

class Mesh;

// The vertex arrays and triangle list of one or more meshes. Meshes of equal content may hold
// one set together: the procedural shapes of the same kind and settings, and the library's
// imported meshes in every scene. Arrays that are shared, or offered for sharing, are never
// written: a mesh that writes gives itself arrays of its own first. As a Cacheable it is what
// the GPU copy of a shared set is made from, and its destruction (with its last mesh) frees
// that copy; its version never changes. GUI thread only: the owner count is a plain integer.
class MeshData : public Cacheable {
 public:
  std::vector<float> positions;
  std::vector<float> colors;
  std::vector<float> uvs;
  std::vector<float> normals;
  std::vector<uint32_t> triangles;

  // Taken from a process-wide counter of its own, never reused.
  uint64_t GetSerial() const { return serial_; }
  // Whether the arrays may be held by more than one mesh, so that nobody writes them.
  bool IsShared() const { return shared_; }

  // The arrays of a live mesh made by `build` under `key`, shared with the new mesh, which takes
  // the name, type and version the first mesh had when built; otherwise the mesh `build` makes,
  // whose arrays are then offered under `key` for as long as a mesh holds them. Meshes made
  // under one key must be equal in content.
  static std::unique_ptr<Mesh> MakeShared(const std::string& key,
                                          const std::function<std::unique_ptr<Mesh>()>& build);

 private:
  friend class Mesh;

  MeshData();
  MeshData(const MeshData& other);
  ~MeshData();

  uint64_t serial_;
  uint32_t owners_ = 0;
  bool shared_ = false;
  // Its key among the offered arrays, when it is offered.
  std::string key_;
};

// A mesh asset: flat vertex arrays and a triangle index list.
//
// Per vertex: 3 position floats, 3 colour floats (r, g, b in 0..1), 2 uv floats and 3 normal
// floats. The vertex count is the position count / 3; colours, uvs and normals are meant to be
// empty or of that length, but nothing enforces it. Triangles are 3 indices each,
// counter-clockwise seen from the front. Every setter and every Append advances the version
// (unless the mesh is a copy with a source), so GPU copies rebuild.
//
// The arrays live in a MeshData that other meshes of equal content may hold too (see there):
// each mesh keeps its own uid, name, path, type and version, and a write through any setter or
// Append first gives the mesh arrays of its own.
class Mesh : public Asset, public Cacheable {
 public:
  Mesh(const std::string& name, MeshType type);
  ~Mesh() override;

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

  const std::vector<float>& GetPositions() const { return data_->positions; }
  const std::vector<float>& GetColors() const { return data_->colors; }
  const std::vector<float>& GetUVs() const { return data_->uvs; }
  const std::vector<float>& GetNormals() const { return data_->normals; }
  const std::vector<uint32_t>& GetTriangles() const { return data_->triangles; }

  // The arrays, possibly held by other meshes too.
  const MeshData& GetData() const { return *data_; }
  // Makes this mesh hold the arrays of `other` (shared from now on), dropping its own; its
  // version moves on to at least the other's.
  void ShareArraysOf(const Mesh& other);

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

  friend class MeshData;

  // The arrays to write: this mesh's own, or a copy of shared ones, which this mesh then no
  // longer holds: they are left in `retired` (null when none) for Release after the write,
  // which may read them (SetPositions(GetPositions()) does).
  MeshData& Writable(MeshData*& retired);
  // Gives up one holding of the arrays (null: nothing), destroying them with their last holder.
  static void Release(MeshData* data);
  void Hold(MeshData* data);
  void Drop();

  MeshType mesh_type_;
  MeshData* data_ = nullptr;  // never null; counted in its owners
};
