/*
 * Builds and rebuilds the mesh of a ring component. Either setting's listener requests a build.
 * RegenerateMesh turns the current settings into a segment count and a width and asks
 * SharedShapeMesh for a mesh, which reuses a live mesh for the same pair or calls CreateMesh.
 * CreateMesh writes four sections of vertex pairs around the Y axis, then two triangles per
 * segment in each section. A duplicate is constructed with builds held, so no mesh is made from
 * the default settings.
 */
#include "scene/components/ring.h"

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

Ring::Ring(MeshBuild build)
    : subdivisions_("Subdivisions", SubdivisionLabels(), 3),
      width_("Width", 0.0, 1.0, static_cast<double>(0.05f), static_cast<double>(0.01f)) {
  properties_.push_back(&subdivisions_);
  properties_.push_back(&width_);
  mesh_property_.SetHidden(true);
  subdivisions_.value_changed_.Add(this, &Ring::OnSubdivisionsSet);
  width_.value_changed_.Add(this, &Ring::OnWidthSet);
  // With Held, the request below waits until ReleaseMeshBuilds.
  if (build == MeshBuild::Held) HoldMeshBuilds();
  RequestMeshBuild();
}

Ring::~Ring() { ReleaseGeneratedMesh(mesh_); }

// CopyPropertiesFrom sets the copied values while builds are held, so their listeners only request
// builds, and ReleaseMeshBuilds then lets the build from the copied settings run.
Component* Ring::DuplicateComponent() const {
  auto* copy = new Ring(MeshBuild::Held);
  copy->CopyPropertiesFrom(properties_);
  copy->ReleaseMeshBuilds();
  return copy;
}

void Ring::OnSubdivisionsSet(int) { RequestMeshBuild(); }

void Ring::OnWidthSet(double) { RequestMeshBuild(); }

void Ring::RegenerateMesh() {
  // Index 3 gives 2^5 = 32 segments.
  const unsigned segments = RoundSegments(subdivisions_.Get());
  const double width = width_.Get();
  // The key holds the segment count and width as doubles, so rings with equal settings share one
  // set of arrays.
  StoreGeneratedMesh(mesh_, SharedShapeMesh("Ring", {static_cast<double>(segments), width},
                                            [&] { return CreateMesh(segments, width); }));
}

std::unique_ptr<Mesh> Ring::CreateMesh(unsigned segments, double width) {
  const unsigned n = segments;
  // A NaN or infinite width would make every radius non-finite, whereas 0 puts both radii at 0.5.
  if (!std::isfinite(width)) width = 0.0;
  // Width 0.05f gives radii of about 0.475 and 0.525, and width 1 gives 0 and 1.
  const float r_in = static_cast<float>(0.5 - 0.5 * width);
  const float r_out = static_cast<float>(0.5 + 0.5 * width);
  // theta is summed in float, so the angle at k = n may drift slightly from 2 pi; the seam uses
  // separate vertices at k = 0 and k = n.
  const float step = static_cast<float>(kTwoPi / n);

  struct Section {
    float radius_first;  // radius and height of vertex b + 2k
    float y_first;
    float radius_second;  // and of vertex b + 2k + 1
    float y_second;
    int normal;  // +1 / -1: +Y / -Y; +2 / -2: out of / into the axis
  };
  const Section sections[4] = {
      {r_in, 0.5f, r_out, 0.5f, 1},     // top face
      {r_in, -0.5f, r_out, -0.5f, -1},  // bottom face
      {r_out, 0.5f, r_out, -0.5f, 2},   // outer wall
      {r_in, 0.5f, r_in, -0.5f, -2},    // inner wall
  };

  // Four sections, n + 1 angles and two vertices per angle: 32 segments give 264 vertices.
  const std::size_t vertex_count = 8 * (static_cast<std::size_t>(n) + 1);
  ShapeVertices vertices(vertex_count);
  for (const Section& section : sections) {
    float theta = 0.0f;
    for (unsigned k = 0; k <= n; ++k, theta += step) {
      const float c = std::cos(theta);
      const float s = std::sin(theta);
      glm::vec3 normal(0.0f, static_cast<float>(section.normal), 0.0f);
      if (section.normal == 2 || section.normal == -2) {
        // Normalizing only removes float rounding. Walls point outward for +2 and toward the axis
        // for -2.
        normal = glm::normalize(glm::vec3(c, 0.0f, s)) * (section.normal > 0 ? 1.0f : -1.0f);
      }
      // u and v do not depend on the radius, so every vertex at one angle, in all four sections,
      // gets the same texture coordinate.
      const float u = 0.5f * c + 0.5f;
      const float v = 0.5f * s + 0.5f;
      vertices.Add(glm::vec3(section.radius_first * c, section.y_first, section.radius_first * s),
                   normal, u, v);
      vertices.Add(
          glm::vec3(section.radius_second * c, section.y_second, section.radius_second * s),
          normal, u, v);
    }
  }

  // The vertex pairs of the top face and the outer wall are ordered the other way round relative
  // to their normals than those of the bottom face and the inner wall, so they take the mirrored
  // pair of triangles.
  std::vector<uint32_t> triangles;
  // 4 sections x n segments x 6 indices, so insert never reallocates.
  triangles.reserve(24 * static_cast<std::size_t>(n));
  for (uint32_t section = 0; section < 4; ++section) {
    // Section s starts at vertex 2 s (n + 1): with 32 segments the outer wall (s = 2) starts at
    // 132.
    const uint32_t b = section * 2 * (n + 1);
    const bool mirrored = section == 0 || section == 2;
    for (uint32_t k = 1; k <= n; ++k) {
      // p and q are the first vertices of the pairs at angles k - 1 and k; p + 1 and q + 1 are the
      // second vertices.
      const uint32_t p = b + 2 * (k - 1);
      const uint32_t q = b + 2 * k;
      if (mirrored) {
        // On the top face this is outer, inner at k - 1, then outer at k, which winds
        // counter-clockwise from +Y.
        triangles.insert(triangles.end(), {p + 1, p, q + 1, p, q, q + 1});
      } else {
        triangles.insert(triangles.end(), {p, p + 1, q, p + 1, q + 1, q});
      }
    }
  }

  return vertices.ToMesh("Ring", std::move(triangles));
}

void Ring::Serialize(SceneManager& manager) { manager.Serialize(this); }
