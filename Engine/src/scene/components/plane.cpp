/*
 * Builds and owns the plane's two-sided procedural mesh. "Subdivisions" triggers a rebuild on
 * every change, and duplicates start held so the copied index builds exactly once. CreateMesh lays
 * out a grid per face, shifted slightly apart in z, and passes flat position, normal and UV arrays
 * to MakeShapeMesh.
 */
#include "scene/components/plane.h"

#include "resource/mesh.h"
#include "scene/components/shape_vertices.h"
#include "scene/scenemanager/scene_manager.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

Plane::Plane(MeshBuild build) : subdivisions_("Subdivisions", SubdivisionLabels(), 0) {
  properties_.push_back(&subdivisions_);
  mesh_property_.SetHidden(true);
  subdivisions_.value_changed_.Add(this, &Plane::OnSubdivisionsSet);
  if (build == MeshBuild::Held) HoldMeshBuilds();
  RequestMeshBuild();
}

Plane::~Plane() { ReleaseGeneratedMesh(mesh_); }

Component* Plane::DuplicateComponent() const {
  // Held, so the silent property copy is followed by one build in ReleaseMeshBuilds; until then
  // "Mesh" refers to the original's mesh.
  auto* copy = new Plane(MeshBuild::Held);
  copy->CopyPropertiesFrom(properties_);
  copy->ReleaseMeshBuilds();
  return copy;
}

void Plane::OnSubdivisionsSet(int) { RequestMeshBuild(); }

void Plane::RegenerateMesh() {
  // The index itself is the grid exponent, with no rounding step as in the round shapes.
  const unsigned subdivisions = static_cast<unsigned>(subdivisions_.Get());
  StoreGeneratedMesh(mesh_, SharedShapeMesh("Plane", {static_cast<double>(subdivisions)},
                                            [&] { return CreateMesh(subdivisions); }));
}

std::unique_ptr<Mesh> Plane::CreateMesh(unsigned p) {
  // n grid points per side: index 0 gives 2 (one cell), index 5 gives 33, so 2 × 1089 vertices.
  const unsigned n = static_cast<unsigned>(std::exp2(p)) + 1;
  const float d = static_cast<float>(n - 1);
  const std::size_t side = static_cast<std::size_t>(n) * n;

  std::vector<float> positions(2 * side * 3);
  std::vector<float> normals(2 * side * 3);
  std::vector<float> uvs(2 * side * 2);
  std::size_t v = 0;
  for (int face = 0; face < 2; ++face) {
    // The faces sit 2e-5 apart so the front and back grids do not occupy the same depth.
    const float z = face == 0 ? 1e-5f : -1e-5f;
    const float normal_z = face == 0 ? 1.0f : -1.0f;
    for (unsigned i = 0; i < n; ++i) {
      for (unsigned k = 0; k < n; ++k, ++v) {
        const float u = static_cast<float>(k) / d;
        const float w = static_cast<float>(i) / d;
        positions[3 * v] = u - 0.5f;
        positions[3 * v + 1] = w - 0.5f;
        positions[3 * v + 2] = z;
        normals[3 * v] = 0.0f;
        normals[3 * v + 1] = 0.0f;
        normals[3 * v + 2] = normal_z;
        uvs[2 * v] = u;
        uvs[2 * v + 1] = w;
      }
    }
  }

  std::vector<uint32_t> triangles;
  triangles.reserve(12 * static_cast<std::size_t>(n - 1) * (n - 1));
  for (unsigned i = 1; i < n; ++i) {
    for (unsigned k = 1; k < n; ++k) {
      // t is row i, column k; t - 1 is its left neighbour, t - n the one below and t - n - 1
      // diagonally below-left. Each cell gives two counter-clockwise triangles seen from +z.
      const uint32_t t = i * n + k;
      triangles.insert(triangles.end(), {t - 1, t - n - 1, t - n, t, t - 1, t - n});
    }
  }
  // The back grid starts after the n × n front vertices.
  const uint32_t back = static_cast<uint32_t>(side);
  for (unsigned i = 1; i < n; ++i) {
    for (unsigned k = 1; k < n; ++k) {
      const uint32_t t = back + i * n + k;
      // The first two corners are swapped relative to the front, reversing the winding so these
      // triangles face -z like their normals.
      triangles.insert(triangles.end(), {t - n - 1, t - 1, t - n, t - 1, t, t - n});
    }
  }

  return MakeShapeMesh("Plane", std::move(positions), std::move(normals), std::move(uvs),
                       std::move(triangles));
}

void Plane::Serialize(SceneManager& manager) { manager.Serialize(this); }
