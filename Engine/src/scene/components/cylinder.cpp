/*
 * Builds and owns the capped cylinder's procedural mesh. The constructor registers "Subdivisions"
 * and requests a build, each change requests another, and RegenerateMesh turns the index into a
 * segment count for CreateMesh. Duplicates start held, so the silently copied index still yields
 * exactly one build.
 */
#include "scene/components/cylinder.h"

#include "resource/mesh.h"
#include "scene/components/shape_vertices.h"
#include "scene/scenemanager/scene_manager.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

Cylinder::Cylinder(MeshBuild build) : subdivisions_("Subdivisions", SubdivisionLabels(), 3) {
  properties_.push_back(&subdivisions_);
  mesh_property_.SetHidden(true);
  subdivisions_.value_changed_.Add(this, &Cylinder::OnSubdivisionsSet);
  if (build == MeshBuild::Held) HoldMeshBuilds();
  RequestMeshBuild();
}

Cylinder::~Cylinder() { ReleaseGeneratedMesh(mesh_); }

Component* Cylinder::DuplicateComponent() const {
  // Held: the constructor only marks the mesh out of date, and the silent property copy fires no
  // listener. ReleaseMeshBuilds then builds once from the copied index, replacing the original's
  // mesh that the copied "Mesh" briefly refers to.
  auto* copy = new Cylinder(MeshBuild::Held);
  copy->CopyPropertiesFrom(properties_);
  copy->ReleaseMeshBuilds();
  return copy;
}

void Cylinder::OnSubdivisionsSet(int) { RequestMeshBuild(); }

void Cylinder::RegenerateMesh() {
  const unsigned segments = RoundSegments(subdivisions_.Get());
  StoreGeneratedMesh(mesh_, SharedShapeMesh("Cylinder", {static_cast<double>(segments)},
                                            [&] { return CreateMesh(segments); }));
}

std::unique_ptr<Mesh> Cylinder::CreateMesh(unsigned s) {
  const std::size_t vertex_count = 4 * static_cast<std::size_t>(s) + 6;
  ShapeVertices vertices(vertex_count);

  const float delta = static_cast<float>(kTwoPi / s);
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const glm::vec3 down(0.0f, -1.0f, 0.0f);
  // Index 0 is the top centre and index 1 the bottom centre. The cap rims follow as (top, bottom)
  // pairs from index 2.
  vertices.Add(glm::vec3(0.0f, 0.5f, 0.0f), up, 0.5f, 0.5f);
  vertices.Add(glm::vec3(0.0f, -0.5f, 0.0f), down, 0.5f, 0.5f);
  float theta = 0.0f;
  for (unsigned q = 0; q <= s; ++q, theta += delta) {
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    // Both caps use the same planar disc mapping: angle 0 gives UV (1, 0.5).
    vertices.Add(glm::vec3(0.5f * c, 0.5f, 0.5f * sn), up, 0.5f + 0.5f * c, 0.5f + 0.5f * sn);
    vertices.Add(glm::vec3(0.5f * c, -0.5f, 0.5f * sn), down, 0.5f + 0.5f * c, 0.5f + 0.5f * sn);
  }
  theta = 0.0f;
  for (unsigned w = 0; w <= s; ++w, theta += delta) {
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    const float u = static_cast<float>(static_cast<double>(theta) / kTwoPi);
    // Side vertices take radial normals, which is why the rim positions are repeated here with new
    // normals rather than shared with the caps.
    const glm::vec3 out = glm::normalize(glm::vec3(c, 0.0f, sn));
    vertices.Add(glm::vec3(0.5f * c, 0.5f, 0.5f * sn), out, u, 1.0f);
    vertices.Add(glm::vec3(0.5f * c, -0.5f, 0.5f * sn), out, u, 0.0f);
  }

  std::vector<uint32_t> triangles;
  triangles.reserve(12 * static_cast<std::size_t>(s));
  for (uint32_t q = 1; q <= s; ++q) {
    // Top rim q - 1 is at 2q and bottom rim q - 1 at 2q + 1. The top fan faces up and the bottom
    // fan faces down, matching their normals.
    triangles.insert(triangles.end(), {2 * q, 0, 2 * q + 2, 1, 2 * q + 1, 2 * q + 3});
  }
  for (uint32_t w = 1; w <= s; ++w) {
    // The side starts at 2s + 4, so m is upper rim w - 1 and m + 1 its lower partner. For s = 4
    // and w = 1 the indices are 13, 12, 15 and 12, 14, 15.
    const uint32_t m = 2 * s + 2 + 2 * w;
    triangles.insert(triangles.end(), {m + 1, m, m + 3, m, m + 2, m + 3});
  }

  return vertices.ToMesh("Cylinder", std::move(triangles));
}

void Cylinder::Serialize(SceneManager& manager) { manager.Serialize(this); }
