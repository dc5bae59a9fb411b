#include "mesh_processing.h"

#include "resource/mesh.h"

#include <glm/glm.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

static glm::vec3 VertexAt(const std::vector<float>& values, std::size_t i) {
  return glm::vec3(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
}

void MeshProcessing::FilterMesh(const Mesh& in, Mesh& out, double weight) {
  // Copies, because `out` may be `in`.
  const std::vector<float> positions = in.GetPositions();
  const std::vector<float> uvs = in.GetUVs();
  const std::vector<uint32_t> triangles = in.GetTriangles();
  const std::size_t n = positions.size() / 3;

  // Whole triangles whose indices all name a vertex; the rest are left out of the filter.
  std::vector<std::size_t> usable;
  usable.reserve(triangles.size() / 3);
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    if (triangles[t] < n && triangles[t + 1] < n && triangles[t + 2] < n) usable.push_back(t);

  // Edge neighbours per vertex, ascending; an edge shared by two triangles counts once.
  std::vector<std::set<uint32_t>> neighbours(n);
  for (std::size_t t : usable) {
    const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    neighbours[a].insert({b, c});
    neighbours[b].insert({a, c});
    neighbours[c].insert({a, b});
  }

  const float m = static_cast<float>(1.0 / (weight + 1.0));
  std::vector<float> smoothed(3 * n);
  for (std::size_t j = 0; j < n; ++j) {
    glm::vec3 q = VertexAt(positions, j) * m;
    if (!neighbours[j].empty()) {
      const float c = static_cast<float>(weight / static_cast<double>(neighbours[j].size())) * m;
      for (uint32_t k : neighbours[j]) q += VertexAt(positions, k) * c;
    }
    smoothed[3 * j] = q.x;
    smoothed[3 * j + 1] = q.y;
    smoothed[3 * j + 2] = q.z;
  }

  // Unnormalised face normals summed per vertex, so larger triangles weigh more.
  std::vector<glm::vec3> sums(n, glm::vec3(0.0f));
  for (std::size_t t : usable) {
    const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    const glm::vec3 pa = VertexAt(smoothed, a);
    const glm::vec3 f = glm::cross(VertexAt(smoothed, b) - pa, VertexAt(smoothed, c) - pa);
    sums[a] += f;
    sums[b] += f;
    sums[c] += f;
  }
  std::vector<float> normals(3 * n, 0.0f);
  for (std::size_t j = 0; j < n; ++j) {
    const glm::vec3& s = sums[j];
    const float scale = 1.0f / std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    if (!std::isfinite(scale)) continue;  // no face, or faces that cancel: keep (0, 0, 0)
    normals[3 * j] = s.x * scale;
    normals[3 * j + 1] = s.y * scale;
    normals[3 * j + 2] = s.z * scale;
  }

  out.SetPositions(smoothed);
  out.SetNormals(normals);
  out.SetUVs(uvs);
  out.SetTriangles(triangles);
}
