/*
 * Builds and owns the cone's procedural mesh. The constructor registers "Subdivisions" and asks
 * for a build, and each later change of it asks again. RegenerateMesh turns the index into a
 * segment count and stores the mesh that CreateMesh makes. Duplicates are made held, so copied
 * settings still produce exactly one build.
 */
#include "scene/components/cone.h"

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

Cone::Cone(MeshBuild build) : subdivisions_("Subdivisions", SubdivisionLabels(), 3) {
  properties_.push_back(&subdivisions_);
  mesh_property_.SetHidden(true);
  subdivisions_.value_changed_.Add(this, &Cone::OnSubdivisionsSet);
  if (build == MeshBuild::Held) HoldMeshBuilds();
  RequestMeshBuild();
}

Cone::~Cone() { ReleaseGeneratedMesh(mesh_); }

Component* Cone::DuplicateComponent() const {
  // Held, so the constructor's build request only marks the mesh out of date. The copy's
  // properties are set without notification, so its listener never fires; the pending flag makes
  // ReleaseMeshBuilds build once from the copied index. Until then the copied "Mesh" still refers
  // to the original's mesh.
  auto* copy = new Cone(MeshBuild::Held);
  copy->CopyPropertiesFrom(properties_);
  copy->ReleaseMeshBuilds();
  return copy;
}

void Cone::OnSubdivisionsSet(int) { RequestMeshBuild(); }

void Cone::RegenerateMesh() {
  const unsigned segments = RoundSegments(subdivisions_.Get());
  StoreGeneratedMesh(mesh_, SharedShapeMesh("Cone", {static_cast<double>(segments)},
                                            [&] { return CreateMesh(segments); }));
}

std::unique_ptr<Mesh> Cone::CreateMesh(unsigned s) {
  const std::size_t vertex_count = 3 * static_cast<std::size_t>(s) + 4;
  ShapeVertices vertices(vertex_count);

  const float delta = static_cast<float>(kTwoPi / s);
  const glm::vec3 down(0.0f, -1.0f, 0.0f);
  vertices.Add(glm::vec3(0.0f, -0.5f, 0.0f), down, 0.5f, 0.5f);
  float theta = 0.0f;
  for (unsigned k = 0; k <= s; ++k, theta += delta) {
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    // Planar disc mapping of the base: angle 0 gives UV (1, 0.5).
    vertices.Add(glm::vec3(0.5f * c, -0.5f, 0.5f * sn), down, 0.5f + 0.5f * c, 0.5f + 0.5f * sn);
  }
  theta = 0.0f;
  for (unsigned j = 0; j <= s; ++j, theta += delta) {
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    const float u = static_cast<float>(static_cast<double>(theta) / kTwoPi);
    vertices.Add(glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), u, 1.0f);
    // The side normal has equal horizontal and vertical parts, 45 degrees from the axis.
    const glm::vec3 lean =
        glm::normalize(glm::vec3(0.70710677f * c, 0.70710677f, 0.70710677f * sn));
    vertices.Add(glm::vec3(0.5f * c, -0.5f, 0.5f * sn), lean, u, 0.0f);
  }

  std::vector<uint32_t> triangles;
  triangles.reserve(6 * static_cast<std::size_t>(s));
  // Rim vertices are 1 to s + 1, and each fan triangle is wound so its face points down like the
  // stored normal.
  for (uint32_t k = 1; k <= s; ++k) triangles.insert(triangles.end(), {0, k, k + 1});
  for (uint32_t j = 1; j <= s; ++j) {
    // Side pairs start at s + 2. Each triangle joins rim j - 1, the tip copy of j and rim j; for s
    // = 4 the first is 7, 8, 9.
    triangles.insert(triangles.end(), {s + 1 + 2 * j, s + 2 + 2 * j, s + 3 + 2 * j});
  }

  return vertices.ToMesh("Cone", std::move(triangles));
}

void Cone::Serialize(SceneManager& manager) { manager.Serialize(this); }
