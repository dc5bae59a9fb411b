#include "scene/components/sphere.h"

#include "resource/mesh.h"
#include "scene/components/shape_vertices.h"
#include "scene/scenemanager/scene_manager.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kMinRoundness = 0.0001f;

// Appends the vertex of cube-surface point (x, y, z) pulled onto the rounded box: the nearest
// point c of the inner box shrunk by the roundness r, moved out by r along the direction from c.
void AddVertex(std::vector<float>& positions, std::vector<float>& normals,
               std::vector<float>& uvs, float x, float y, float z, float roundness) {
  float r = roundness;
  if (!(r >= kMinRoundness)) r = kMinRoundness;
  if (!std::isfinite(r)) r = 0.5f;
  const float lo = r - 0.5f;
  const float hi = 0.5f - r;
  auto clamp = [lo, hi](float v) { return v < lo ? lo : (v > hi ? hi : v); };
  const glm::vec3 point(x, y, z);
  const glm::vec3 c(clamp(x), clamp(y), clamp(z));
  const glm::vec3 offset = point - c;
  const float length2 = glm::dot(offset, offset);
  // With the roundness kept in range the offset is never shorter than it; the fallback only
  // guards against overflow.
  const glm::vec3 nrm = length2 > 0.0f && std::isfinite(length2) ? glm::normalize(offset)
                                                                 : glm::normalize(point);
  const glm::vec3 position = c + r * nrm;

  // The caller reserved room for every vertex: push_back never reallocates here.
  positions.push_back(position.x);
  positions.push_back(position.y);
  positions.push_back(position.z);
  normals.push_back(nrm.x);
  normals.push_back(nrm.y);
  normals.push_back(nrm.z);
  const double ny = std::clamp(static_cast<double>(nrm.y), -1.0, 1.0);
  const double u = std::atan2(static_cast<double>(nrm.z), static_cast<double>(nrm.x)) /
                       (2.0 * kPi) + 0.5;
  const double v = 1.0 - (std::asin(ny) / -kPi + 0.5);
  uvs.push_back(static_cast<float>(u));
  uvs.push_back(static_cast<float>(v));
}

// Appends the vertex of the point mirrored at y = 0 of the vertex at `source`: AddVertex of that
// point gives the same position, normal and u with y negated. A y of zero stays +0, as AddVertex
// computes it, hence 0 - y rather than -y.
void AddMirroredVertex(std::vector<float>& positions, std::vector<float>& normals,
                       std::vector<float>& uvs, std::size_t source) {
  // Copied before the appends, which (with room reserved) never reallocate anyway.
  const float p[3] = {positions[3 * source], positions[3 * source + 1], positions[3 * source + 2]};
  const float nrm[3] = {normals[3 * source], normals[3 * source + 1], normals[3 * source + 2]};
  const float u = uvs[2 * source];
  const float ny = 0.0f - nrm[1];
  positions.push_back(p[0]);
  positions.push_back(0.0f - p[1]);
  positions.push_back(p[2]);
  normals.push_back(nrm[0]);
  normals.push_back(ny);
  normals.push_back(nrm[2]);
  const double v = 1.0 - (std::asin(std::clamp(static_cast<double>(ny), -1.0, 1.0)) / -kPi + 0.5);
  uvs.push_back(u);
  uvs.push_back(static_cast<float>(v));
}

// The vertex of grid point (X, Z) of a cap (top or bottom face): border points are on the cap's
// ring, which starts at the front face's left end and runs front, right, back, left; inner points
// are the cap's interior, stored rows of decreasing Z with X increasing.
uint32_t CapVertex(uint32_t ring_start, uint32_t interior_start, uint32_t n, uint32_t x,
                   uint32_t z) {
  const uint32_t last = n - 1;
  if (z == last && x < last) return ring_start + x;
  if (x == last && z > 0) return ring_start + last + (last - z);
  if (z == 0 && x > 0) return ring_start + 2 * last + (last - x);
  if (x == 0) return ring_start + 3 * last + z;
  const uint32_t i = last - z;
  return interior_start + (i - 1) * (n - 2) + (x - 1);
}

// Calls cell(X, Z) for the cells of a cap in their fixed order: the cells away from the border,
// then the left and right border columns, the front and back border rows, and the four corners.
template <typename Cell>
void ForEachCapCell(uint32_t n, Cell cell) {
  if (n == 2) {
    cell(0, 0);
    return;
  }
  for (uint32_t z = n - 3; z >= 1; --z) {
    for (uint32_t x = 1; x <= n - 3; ++x) cell(x, z);
  }
  for (uint32_t z = n - 3; z >= 1; --z) {
    cell(0, z);
    cell(n - 2, z);
  }
  for (uint32_t x = 1; x <= n - 3; ++x) {
    cell(x, n - 2);
    cell(x, 0);
  }
  cell(0, n - 2);
  cell(n - 2, n - 2);
  cell(0, 0);
  cell(n - 2, 0);
}

// Counter-clockwise seen from +Y; each cell is cut from (X, Z + 1) to (X + 1, Z).
void SetTopFace(std::vector<uint32_t>& indices, std::size_t& index, uint32_t ring_start,
                uint32_t interior_start, uint32_t n) {
  ForEachCapCell(n, [&](uint32_t x, uint32_t z) {
    auto at = [&](uint32_t px, uint32_t pz) {
      return CapVertex(ring_start, interior_start, n, px, pz);
    };
    const uint32_t cell[6] = {at(x, z),     at(x, z + 1),     at(x + 1, z),
                              at(x, z + 1), at(x + 1, z + 1), at(x + 1, z)};
    for (uint32_t v : cell) indices[index++] = v;
  });
}

// Counter-clockwise seen from -Y; each cell is cut from (X, Z) to (X + 1, Z + 1).
void SetBottomFace(std::vector<uint32_t>& indices, std::size_t& index, uint32_t ring_start,
                   uint32_t interior_start, uint32_t n) {
  ForEachCapCell(n, [&](uint32_t x, uint32_t z) {
    auto at = [&](uint32_t px, uint32_t pz) {
      return CapVertex(ring_start, interior_start, n, px, pz);
    };
    const uint32_t cell[6] = {at(x, z + 1), at(x, z),     at(x + 1, z + 1),
                              at(x, z),     at(x + 1, z), at(x + 1, z + 1)};
    for (uint32_t v : cell) indices[index++] = v;
  });
}

}  // namespace

Sphere::Sphere(MeshBuild build)
    : subdivisions_("Subdivisions", SubdivisionLabels(), 4),
      roundness_("Roundness", 0.0, 0.5, 0.5, 0.01) {
  properties_.push_back(&subdivisions_);
  properties_.push_back(&roundness_);
  mesh_property_.SetHidden(true);
  subdivisions_.value_changed_.Add(this, &Sphere::OnSubdivisionsSet);
  roundness_.value_changed_.Add(this, &Sphere::OnRoundnessSet);
  if (build == MeshBuild::Held) HoldMeshBuilds();
  RequestMeshBuild();
}

Sphere::~Sphere() { ReleaseGeneratedMesh(mesh_); }

Component* Sphere::DuplicateComponent() const {
  auto* copy = new Sphere(MeshBuild::Held);
  copy->CopyPropertiesFrom(properties_);
  copy->ReleaseMeshBuilds();
  return copy;
}

void Sphere::OnSubdivisionsSet(int) { RequestMeshBuild(); }

void Sphere::OnRoundnessSet(double) { RequestMeshBuild(); }

void Sphere::RegenerateMesh() {
  const unsigned subdivisions = static_cast<unsigned>(subdivisions_.Get());
  StoreGeneratedMesh(mesh_,
                     SharedShapeMesh("Sphere", {static_cast<double>(subdivisions), roundness_.Get()},
                                     [&] { return CreateMesh(subdivisions); }));
}

std::unique_ptr<Mesh> Sphere::CreateMesh(unsigned x) const {
  const uint32_t n = static_cast<uint32_t>(std::exp2(x)) + 1;
  const float d = static_cast<float>(n - 1);
  const float r = static_cast<float>(roundness_.Get());
  const std::size_t vertex_count = 6 * static_cast<std::size_t>(n) * n - 12 * n + 8;
  const std::size_t index_count = 36 * (static_cast<std::size_t>(n) - 1) * (n - 1);
  const uint32_t ring = 4 * (n - 1);

  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  positions.reserve(3 * vertex_count);
  normals.reserve(3 * vertex_count);
  uvs.reserve(2 * vertex_count);
  auto vertex = [&](float px, float py, float pz) {
    AddVertex(positions, normals, uvs, px, py, pz, r);
  };
  auto grid = [d](uint32_t k) { return static_cast<float>(k) / d; };

  // The rings above the middle mirror those below it, and the bottom face mirrors the top face:
  // the grid coordinates are exact binary fractions, so a mirrored point is exactly the point
  // with y negated.
  for (uint32_t row = 0; row < n; ++row) {
    if (n - 1 - row < row) {
      const std::size_t source = static_cast<std::size_t>(n - 1 - row) * ring;
      for (uint32_t k = 0; k < ring; ++k) AddMirroredVertex(positions, normals, uvs, source + k);
      continue;
    }
    const float y = grid(row) - 0.5f;
    for (uint32_t j = 0; j + 1 < n; ++j) vertex(grid(j) - 0.5f, y, 0.5f);
    for (uint32_t k = 0; k + 1 < n; ++k) vertex(0.5f, y, 0.5f - grid(k));
    for (uint32_t l = 0; l + 1 < n; ++l) vertex(0.5f - grid(l), y, -0.5f);
    for (uint32_t t = 0; t + 1 < n; ++t) vertex(-0.5f, y, grid(t) - 0.5f);
  }
  assert(positions.size() == 3 * 4 * (n - 1) * static_cast<std::size_t>(n));
  const std::size_t top_face = positions.size() / 3;
  for (uint32_t i = 1; i + 1 < n; ++i) {
    for (uint32_t j = 1; j + 1 < n; ++j) vertex(grid(j) - 0.5f, 0.5f, 0.5f - grid(i));
  }
  const std::size_t face_size = positions.size() / 3 - top_face;
  for (std::size_t k = 0; k < face_size; ++k) {
    AddMirroredVertex(positions, normals, uvs, top_face + k);
  }
  assert(positions.size() == 3 * vertex_count);

  std::vector<uint32_t> indices(index_count);
  std::size_t index = 0;
  for (uint32_t row = 1; row < n; ++row) {
    for (uint32_t j = 0; j < ring; ++j) {
      const uint32_t c = j + 1 == ring ? 0 : j + 1;
      const uint32_t upper = row * ring;
      const uint32_t lower = (row - 1) * ring;
      const uint32_t cell[6] = {upper + j, lower + j, upper + c, lower + j, lower + c, upper + c};
      for (uint32_t v : cell) indices[index++] = v;
    }
  }
  const uint32_t top_interior = 4 * n * (n - 1);
  const uint32_t bottom_interior = top_interior + (n - 2) * (n - 2);
  SetTopFace(indices, index, (n - 1) * ring, top_interior, n);
  SetBottomFace(indices, index, 0, bottom_interior, n);

  return MakeShapeMesh("Sphere", std::move(positions), std::move(normals), std::move(uvs),
                       std::move(indices));
}

void Sphere::Serialize(SceneManager& manager) { manager.Serialize(this); }
