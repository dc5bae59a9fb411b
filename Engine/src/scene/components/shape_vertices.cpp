#include "scene/components/shape_vertices.h"

#include <cmath>

#include "resource/mesh.h"

std::unique_ptr<Mesh> MakeShapeMesh(const std::string& name, const std::vector<float>& positions,
                                    const std::vector<float>& normals,
                                    const std::vector<float>& uvs,
                                    const std::vector<uint32_t>& triangles) {
  auto mesh = std::make_unique<Mesh>(name, MeshType::Triangles);
  mesh->SetPositions(positions);
  mesh->SetNormals(normals);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  return mesh;
}

unsigned RoundSegments(int subdivisions) {
  return static_cast<unsigned>(std::ldexp(1.0, subdivisions + 2));
}

ShapeVertices::ShapeVertices(std::size_t vertex_count) {
  positions.reserve(3 * vertex_count);
  normals.reserve(3 * vertex_count);
  uvs.reserve(2 * vertex_count);
}

std::unique_ptr<Mesh> ShapeVertices::ToMesh(const std::string& name,
                                            const std::vector<uint32_t>& triangles) const {
  return MakeShapeMesh(name, positions, normals, uvs, triangles);
}
