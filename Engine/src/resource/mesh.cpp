#include "resource/mesh.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// Appends `part` cut or zero-padded to exactly `count` floats.
static void AppendFitted(std::vector<float>& out, const std::vector<float>& part,
                         std::size_t count) {
  const std::size_t taken = std::min(count, part.size());
  out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(taken));
  out.resize(out.size() + (count - taken), 0.0f);
}

// Appends the first three components of m * (v, w) for every whole triple of `in`.
static void AppendTransformed(std::vector<float>& out, const std::vector<float>& in,
                              const glm::mat4& m, float w) {
  const std::size_t triples = in.size() / 3;
  for (std::size_t i = 0; i < triples; ++i) {
    const glm::vec4 v = m * glm::vec4(in[3 * i], in[3 * i + 1], in[3 * i + 2], w);
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
  }
}

Mesh::Mesh(const std::string& name, MeshType type) : Asset(name), mesh_type_(type) {}

void Mesh::SetPositions(const std::vector<float>& positions) {
  positions_ = positions;
  IncrementVersion();
}

void Mesh::SetColors(const std::vector<float>& colors) {
  colors_ = colors;
  IncrementVersion();
}

void Mesh::SetUVs(const std::vector<float>& uvs) {
  uvs_ = uvs;
  IncrementVersion();
}

void Mesh::SetNormals(const std::vector<float>& normals) {
  normals_ = normals;
  IncrementVersion();
}

void Mesh::SetTriangles(const std::vector<uint32_t>& triangles) {
  triangles_ = triangles;
  IncrementVersion();
}

void Mesh::SetPositions(std::vector<float>&& positions) {
  positions_ = std::move(positions);
  IncrementVersion();
}

void Mesh::SetUVs(std::vector<float>&& uvs) {
  uvs_ = std::move(uvs);
  IncrementVersion();
}

void Mesh::SetNormals(std::vector<float>&& normals) {
  normals_ = std::move(normals);
  IncrementVersion();
}

void Mesh::SetTriangles(std::vector<uint32_t>&& triangles) {
  triangles_ = std::move(triangles);
  IncrementVersion();
}

void Mesh::Append(const Mesh& other, glm::mat4 m) {
  if (&other == this) {
    // Appending a mesh to itself: work from copies, so that the source keeps its former content
    // while the arrays grow.
    const std::vector<float> positions = positions_;
    const std::vector<float> colors = colors_;
    const std::vector<float> uvs = uvs_;
    const std::vector<float> normals = normals_;
    const std::vector<uint32_t> triangles = triangles_;
    AppendArrays(positions, colors, uvs, normals, triangles, m);
  } else {
    AppendArrays(other.positions_, other.colors_, other.uvs_, other.normals_, other.triangles_, m);
  }
  IncrementVersion();
}

void Mesh::AppendArrays(const std::vector<float>& positions, const std::vector<float>& colors,
                        const std::vector<float>& uvs, const std::vector<float>& normals,
                        const std::vector<uint32_t>& triangles, const glm::mat4& m) {
  const std::size_t u = positions_.size() / 3;
  const std::size_t k = positions.size() / 3;

  AppendTransformed(positions_, positions, m, 1.0f);
  AppendTransformed(normals_, normals, m, 0.0f);

  if (!uvs_.empty() || !uvs.empty()) {
    std::vector<float> fitted;
    fitted.reserve(2 * (u + k));
    AppendFitted(fitted, uvs_, 2 * u);
    AppendFitted(fitted, uvs, 2 * k);
    uvs_ = std::move(fitted);
  }
  if (!colors_.empty() || !colors.empty()) {
    std::vector<float> fitted;
    fitted.reserve(3 * (u + k));
    AppendFitted(fitted, colors_, 3 * u);
    AppendFitted(fitted, colors, 3 * k);
    colors_ = std::move(fitted);
  }

  const uint32_t offset = static_cast<uint32_t>(u);
  for (uint32_t index : triangles) triangles_.push_back(index + offset);
}
