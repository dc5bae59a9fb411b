/*
 * Fills a Mesh with the generated library shapes: a unit cube and a square pyramid centred on the
 * origin, and a bent banana. Each builder assembles flat float arrays (three floats per position,
 * normal and colour, two per UV) and uint32 triangle indices, then passes them to the mesh's
 * setters. The cube and pyramid repeat corners once per face, so each face keeps its own flat
 * normal, colour and UVs. The banana shares its vertices, averages its normals and sets no colours
 * or UVs.
 */
#include "resource/builtin_meshes.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "resource/mesh.h"

namespace BuiltinMeshes {

namespace {

// One cube face: four corners, one normal and colour for all four, and six local indices (0 to 3)
// that BuildCube offsets by four times the face's place in kCubeFaces.
struct CubeFace {
  float corners[4][3];
  float normal[3];
  float color[3];
  uint32_t triangles[6];
};

// Faces whose local triangles are (0, 1, 2), (2, 1, 3) and those wound
// (1, 0, 2), (1, 2, 3) alternate so that each face turns outwards.
const CubeFace kCubeFaces[6] = {
    {{{-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}},
     {0, 0, -1}, {1, 1, 1}, {0, 1, 2, 2, 1, 3}},
    {{{-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
     {0, 0, 1}, {1, 1, 0}, {1, 0, 2, 1, 2, 3}},
    {{{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}},
     {-1, 0, 0}, {1, 0, 1}, {0, 1, 2, 2, 1, 3}},
    {{{0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
     {1, 0, 0}, {0, 1, 1}, {1, 0, 2, 1, 2, 3}},
    {{{-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}},
     {0, -1, 0}, {1, 0, 0}, {0, 1, 2, 2, 1, 3}},
    {{{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}},
     {0, 1, 0}, {0, 1, 0}, {1, 0, 2, 1, 2, 3}},
};

// Every per-vertex array here is laid out as consecutive triples.
void Push3(std::vector<float>& out, float x, float y, float z) {
  out.push_back(x);
  out.push_back(y);
  out.push_back(z);
}

}  // namespace

// Gives 24 vertices (four per face) and 36 indices, so 12 triangles.
void BuildCube(Mesh& mesh) {
  std::vector<float> positions, normals, colors, uvs;
  std::vector<uint32_t> triangles;
  // Corners 0 to 3 of every face get (0,0), (0,1), (1,0), (1,1), so the same UV square covers each
  // face.
  const float face_uvs[8] = {0, 0, 0, 1, 1, 0, 1, 1};
  for (uint32_t k = 0; k < 6; ++k) {
    const CubeFace& face = kCubeFaces[k];
    for (const auto& corner : face.corners) {
      Push3(positions, corner[0], corner[1], corner[2]);
      Push3(normals, face.normal[0], face.normal[1], face.normal[2]);
      Push3(colors, face.color[0], face.color[1], face.color[2]);
    }
    uvs.insert(uvs.end(), face_uvs, face_uvs + 8);
    // Face k owns vertices 4k to 4k+3; for example, face 2's local triangle (0, 1, 2) becomes (8,
    // 9, 10).
    for (uint32_t index : face.triangles) triangles.push_back(index + 4 * k);
  }
  mesh.SetPositions(positions);
  mesh.SetNormals(normals);
  mesh.SetColors(colors);
  mesh.SetUVs(uvs);
  mesh.SetTriangles(triangles);
}

// Vertices 0 to 3 are the white base facing -y; each side then adds its two base corners and the
// apex. That makes 16 vertices and 6 triangles in all.
void BuildPyramid(Mesh& mesh) {
  const glm::vec3 apex(0.0f, 0.5f, 0.0f);
  struct Side {
    glm::vec3 a, b;
    glm::vec3 normal;
    glm::vec3 color;
  };
  // Side normals such as (-1, 0.5, 0) point the way the slanted face does, but their length is
  // about 1.118; the built-in vertex stage normalises after transforming.
  const Side sides[4] = {
      {{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-1, 0.5f, 0}, {1, 0, 0}},
      {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0, 0.5f, 1}, {0, 1, 0}},
      {{0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {1, 0.5f, 0}, {0, 0, 1}},
      {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0.5f, -1}, {1, 1, 0}},
  };
  // The base corners run (-x,+z), (-x,-z), (+x,+z), (+x,-z), so triangles (0,1,2) and (2,1,3)
  // cover the square.
  std::vector<float> positions = {-0.5f, -0.5f, 0.5f,  -0.5f, -0.5f, -0.5f,
                                  0.5f,  -0.5f, 0.5f,  0.5f,  -0.5f, -0.5f};
  std::vector<float> normals = {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0};
  std::vector<float> colors(12, 1.0f);
  std::vector<float> uvs = {0, 1, 0, 0, 1, 0, 1, 1};
  for (const Side& side : sides) {
    for (const glm::vec3& p : {side.a, side.b, apex}) {
      Push3(positions, p.x, p.y, p.z);
      Push3(normals, side.normal.x, side.normal.y, side.normal.z);
      Push3(colors, side.color.x, side.color.y, side.color.z);
    }
    // On each side, the base corners lie along v = 0 and the apex sits at the top middle of UV
    // space.
    uvs.insert(uvs.end(), {0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f});
  }
  mesh.SetPositions(positions);
  mesh.SetNormals(normals);
  mesh.SetColors(colors);
  mesh.SetUVs(uvs);
  // The -z side runs from +x to -x seen from outside, hence (14, 13, 15).
  mesh.SetTriangles({0, 1, 2, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15});
}

void BuildBanana(Mesh& mesh) {
  // A tube of kRings rings of kSides vertices along a bent spine, closed by
  // one tip vertex at each end: 2 + 18 * 8 = 146 vertices and
  // 8 + 17 * 16 + 8 = 288 triangles.
  constexpr int kSides = 8;
  constexpr int kRings = 18;
  constexpr float kPi = 3.14159265358979f;
  constexpr float kBend = 0.9f;  // half the arc angle of the spine, radians

  std::vector<glm::vec3> points;
  points.reserve(2 + kSides * kRings);
  // Points on a unit-radius arc about the origin: s = 0.5 gives angle 0 and the point (0, 0, -1),
  // while the ends sit at ±0.9 radians.
  auto spine = [&](float s) {  // s in [0, 1] along the banana
    const float angle = (2.0f * s - 1.0f) * kBend;
    return glm::vec3(std::sin(angle), 0.0f, -std::cos(angle));
  };
  points.push_back(spine(0.0f));
  for (int ring = 0; ring < kRings; ++ring) {
    // Rings sit at s = 1/19 through 18/19, so none falls on the tips at s = 0 and s = 1.
    const float s = (ring + 1.0f) / (kRings + 1.0f);
    const glm::vec3 centre = spine(s);
    // Radial frame: outwards from the bend centre and up.
    const glm::vec3 outward = glm::normalize(glm::vec3(centre.x, 0.0f, centre.z));
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Zero at the ends and 0.22 at the middle; the 0.7 power fattens the ends, e.g. s = 1/19 gives
    // about 0.22 × 0.283 ≈ 0.062.
    const float radius = 0.22f * std::pow(std::sin(kPi * s), 0.7f);
    for (int side = 0; side < kSides; ++side) {
      const float phi = 2.0f * kPi * side / kSides;
      // Slightly squared cross-section, as a banana has edges.
      const float c = std::cos(phi), sn = std::sin(phi);
      // Equals 1.08 where phi is a multiple of 90° and 0.92 halfway between.
      const float squash = 1.0f + 0.08f * std::cos(4.0f * phi);
      points.push_back(centre + radius * squash * (c * outward + sn * up));
    }
  }
  points.push_back(spine(1.0f));

  // Map the bounding box onto the banana's box.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec3 target_lo(-0.445f, -0.109f, -0.313f), target_hi(0.443f, 0.109f, 0.249f);
  // Each axis is stretched on its own: lo maps to target_lo and hi to target_hi, so the
  // proportions change.
  for (glm::vec3& p : points) p = target_lo + (p - lo) / (hi - lo) * (target_hi - target_lo);

  // The end tip is the last point, index 145.
  const uint32_t last = static_cast<uint32_t>(points.size() - 1);
  // Index 0 is the start tip, so rings begin at 1; side % kSides wraps side 8 back to 0, closing
  // each ring.
  auto ring_vertex = [](int ring, int side) {
    return static_cast<uint32_t>(1 + ring * kSides + (side % kSides));
  };
  std::vector<uint32_t> triangles;
  triangles.reserve(288 * 3);
  // The start cap is a fan of 8 triangles from tip 0 to the first ring.
  for (int side = 0; side < kSides; ++side) {
    triangles.insert(triangles.end(), {0u, ring_vertex(0, side + 1), ring_vertex(0, side)});
  }
  // Each side between two neighbouring rings makes a quad split into two triangles: 17 × 8 × 2 =
  // 272.
  for (int ring = 0; ring + 1 < kRings; ++ring) {
    for (int side = 0; side < kSides; ++side) {
      const uint32_t a = ring_vertex(ring, side), b = ring_vertex(ring, side + 1);
      const uint32_t c = ring_vertex(ring + 1, side), d = ring_vertex(ring + 1, side + 1);
      triangles.insert(triangles.end(), {a, b, c, c, b, d});
    }
  }
  // The end cap fan is wound opposite to the start cap so that both caps face outwards.
  for (int side = 0; side < kSides; ++side) {
    triangles.insert(triangles.end(),
                     {last, ring_vertex(kRings - 1, side), ring_vertex(kRings - 1, side + 1)});
  }

  // Smooth normals: area-weighted face normals summed per vertex.
  std::vector<glm::vec3> sums(points.size(), glm::vec3(0.0f));
  for (size_t t = 0; t < triangles.size(); t += 3) {
    const glm::vec3& p0 = points[triangles[t]];
    const glm::vec3& p1 = points[triangles[t + 1]];
    const glm::vec3& p2 = points[triangles[t + 2]];
    // The unnormalised cross product is twice the triangle's area long, which gives the area
    // weighting.
    const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
    for (int k = 0; k < 3; ++k) sums[triangles[t + k]] += n;
  }
  std::vector<float> positions, normals;
  positions.reserve(points.size() * 3);
  normals.reserve(points.size() * 3);
  for (size_t i = 0; i < points.size(); ++i) {
    Push3(positions, points[i].x, points[i].y, points[i].z);
    const glm::vec3 n = glm::normalize(sums[i]);
    Push3(normals, n.x, n.y, n.z);
  }
  mesh.SetPositions(positions);
  mesh.SetNormals(normals);
  mesh.SetTriangles(triangles);
}

}  // namespace BuiltinMeshes
