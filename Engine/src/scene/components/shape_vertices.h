#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

class Mesh;

// A triangle mesh of that name with the given arrays: what every procedural shape hands to its
// Geometry. The mesh takes over the arrays' storage.
std::unique_ptr<Mesh> MakeShapeMesh(const std::string& name, std::vector<float> positions,
                                    std::vector<float> normals, std::vector<float> uvs,
                                    std::vector<uint32_t> triangles);

// The mesh of a shape of that kind and those settings (their exact bits): the one `build` makes,
// or one sharing the arrays of a live mesh built for the same kind and settings. The arrays are
// written by nobody until a mesh writes them, which gives it arrays of its own first.
std::unique_ptr<Mesh> SharedShapeMesh(const char* kind, const std::vector<double>& settings,
                                      const std::function<std::unique_ptr<Mesh>()>& build);

// The number of segments of a round shape at "Subdivisions" index i: 2^(i + 2).
unsigned RoundSegments(int subdivisions);

// The vertex arrays of a shape that is generated one vertex at a time.
struct ShapeVertices {
  // Room for that many vertices.
  explicit ShapeVertices(std::size_t vertex_count);

  // Inline: the generators call it for every vertex.
  void Add(const glm::vec3& position, const glm::vec3& normal, float u, float v) {
    positions.push_back(position.x);
    positions.push_back(position.y);
    positions.push_back(position.z);
    normals.push_back(normal.x);
    normals.push_back(normal.y);
    normals.push_back(normal.z);
    uvs.push_back(u);
    uvs.push_back(v);
  }
  // Hands the arrays over to the mesh; they are empty afterwards.
  std::unique_ptr<Mesh> ToMesh(const std::string& name, std::vector<uint32_t> triangles);

  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
};
