/*
 * Turns generated vertex arrays into triangle meshes and lets shapes with identical settings share
 * arrays. A shape's kind and settings are packed into a byte key for MeshData's sharing, and the
 * arrays a generator fills are moved into the new mesh.
 */
#include "scene/components/shape_vertices.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "resource/mesh.h"

std::unique_ptr<Mesh> SharedShapeMesh(const char* kind, const std::vector<double>& settings,
                                      const std::function<std::unique_ptr<Mesh>()>& build) {
  std::string key(kind);
  // The NUL separates the kind from the settings bytes: "Ring" with two settings gives a 5 + 16 =
  // 21-byte key.
  key.push_back('\0');
  const std::size_t start = key.size();
  key.resize(start + settings.size() * sizeof(double));
  // memcpy keys on exact bits, so 0.0 and -0.0 give different keys.
  if (!settings.empty()) std::memcpy(&key[start], settings.data(), settings.size() * sizeof(double));
  return MeshData::MakeShared(key, build);
}

std::unique_ptr<Mesh> MakeShapeMesh(const std::string& name, std::vector<float> positions,
                                    std::vector<float> normals, std::vector<float> uvs,
                                    std::vector<uint32_t> triangles) {
  auto mesh = std::make_unique<Mesh>(name, MeshType::Triangles);
  mesh->SetPositions(std::move(positions));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uvs));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

unsigned RoundSegments(int subdivisions) {
  // Index 0 gives 4 segments and index 5 gives 128.
  return static_cast<unsigned>(std::ldexp(1.0, subdivisions + 2));
}

ShapeVertices::ShapeVertices(std::size_t vertex_count) {
  // Three floats per position and normal and two per UV, so Add never reallocates within the
  // count.
  positions.reserve(3 * vertex_count);
  normals.reserve(3 * vertex_count);
  uvs.reserve(2 * vertex_count);
}

std::unique_ptr<Mesh> ShapeVertices::ToMesh(const std::string& name,
                                            std::vector<uint32_t> triangles) {
  return MakeShapeMesh(name, std::move(positions), std::move(normals), std::move(uvs),
                       std::move(triangles));
}
