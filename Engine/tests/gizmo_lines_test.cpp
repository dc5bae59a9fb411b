/*
 * Checks the flat vertex lists that GizmoLines builds for editor gizmos: each list holds x, y, z
 * floats, and each consecutive pair of vertices forms one line segment. For the camera frustum,
 * plane collider and directional arrow the tests compare exact vertices; for the point light star
 * and the sphere collider circles they check counts, radii and how segments join.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "glm_near.h"
#include "opengl/gizmo_lines.h"

namespace {

// Vertex index reads floats 3 * index to 3 * index + 2; an index past the end of the list is not
// checked.
glm::vec3 At(const std::vector<float>& positions, std::size_t index) {
  return glm::vec3(positions[3 * index], positions[3 * index + 1], positions[3 * index + 2]);
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_TRUE(VectorsNear(actual, expected, 1e-6f));
}

TEST(GizmoLinesTest, CameraFrustumFollowsTheRenderAspect) {
  // The aspect 1920 / 1080 is about 1.7778; with a half height of 0.5 at depth -1, the half width
  // is 1.7778 * 0.5 = 0.888889, and 8 segments give 16 vertices.
  const std::vector<float> lines = GizmoLines::Camera(static_cast<float>(1920.0 / 1080.0));
  ASSERT_EQ(lines.size(), 16u * 3);
  const glm::vec3 o(0.0f);
  const glm::vec3 tl(-0.888889f, 0.5f, -1.0f), tr(0.888889f, 0.5f, -1.0f);
  const glm::vec3 bl(-0.888889f, -0.5f, -1.0f), br(0.888889f, -0.5f, -1.0f);
  // Pairs in order: origin to top-left, the top edge, origin to top-right, origin to bottom-left,
  // the bottom edge, origin to bottom-right, the left edge and the right edge.
  const glm::vec3 expected[16] = {o, tl, tl, tr, o, tr, o, bl, bl, br, o, br, tl, bl, tr, br};
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(At(lines, i), expected[i]);
  }
}

TEST(GizmoLinesTest, PointLightStarHasCirclesAxisAndDiagonalRays) {
  const std::vector<float> lines = GizmoLines::PointLight();
  // 276 = three circles of 360 / 9 = 40 segments each (240 vertices), plus 6 axis rays (12
  // vertices) and 12 diagonal rays (24 vertices).
  ASSERT_EQ(lines.size(), 276u * 3);
  // The first step of the circles: from (0.05, 0) to the point at 9 degrees, in the planes
  // x = 0, z = 0 and y = 0.
  const float c = 0.05f * std::cos(9.0f * 3.14159265f / 180.0f);
  const float s = 0.05f * std::sin(9.0f * 3.14159265f / 180.0f);
  ExpectNear(At(lines, 0), {0, 0, 0.05f});
  ExpectNear(At(lines, 1), {0, s, c});
  ExpectNear(At(lines, 2), {0.05f, 0, 0});
  ExpectNear(At(lines, 3), {c, s, 0});
  ExpectNear(At(lines, 4), {0.05f, 0, 0});
  ExpectNear(At(lines, 5), {c, 0, s});
  for (std::size_t i = 0; i < 240; ++i) EXPECT_NEAR(glm::length(At(lines, i)), 0.05f, 1e-6f);
  // The last circle step closes each circle at its start.
  ExpectNear(At(lines, 239), {0.05f, 0, 0});
  // Axis rays from 0.1 to 0.2, then diagonal rays from 0.1 to 0.16.
  ExpectNear(At(lines, 240), {0.1f, 0, 0});
  ExpectNear(At(lines, 251), {0, 0, -0.2f});
  for (std::size_t i = 252; i < 276; i += 2) {
    EXPECT_NEAR(glm::length(At(lines, i)), 0.1f, 1e-6f);
    EXPECT_NEAR(glm::length(At(lines, i + 1)), 0.16f, 1e-6f);
  }
}

TEST(GizmoLinesTest, SphereColliderCirclesHaveTheRadius) {
  // With 100 segments per circle, three circles give 3 * 100 * 2 = 600 vertices and one circle
  // gives 200.
  const std::vector<float> three = GizmoLines::ThreeCircles(2.0f, 100);
  ASSERT_EQ(three.size(), 600u * 3);
  const std::vector<float> facing = GizmoLines::Circle(2.0f, 100);
  ASSERT_EQ(facing.size(), 200u * 3);
  for (std::size_t i = 0; i < 600; ++i) EXPECT_NEAR(glm::length(At(three, i)), 2.0f, 1e-5f);
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_NEAR(glm::length(At(facing, i)), 2.0f, 1e-5f);
    EXPECT_EQ(At(facing, i).z, 0.0f);
  }
  // Segments join up: each starts where the previous one of its circle ended.
  for (std::size_t i = 2; i < 200; i += 2) ExpectNear(At(facing, i), At(facing, i - 1));
}

TEST(GizmoLinesTest, PlaneColliderRectangleDiagonalAndNormal) {
  const std::vector<float> lines = GizmoLines::PlaneCollider(4.0f, 2.0f);
  ASSERT_EQ(lines.size(), 12u * 3);
  // Width 4 and height 2 give half extents 2 and 1: top, bottom, right and left edges, one
  // corner-to-corner diagonal, then a normal of length 0.25 along +z.
  const glm::vec3 expected[12] = {{-2, 1, 0}, {2, 1, 0},   {-2, -1, 0}, {2, -1, 0},
                                  {2, 1, 0},  {2, -1, 0},  {-2, 1, 0},  {-2, -1, 0},
                                  {-2, 1, 0}, {2, -1, 0},  {0, 0, 0},   {0, 0, 0.25f}};
  for (std::size_t i = 0; i < 12; ++i) ExpectNear(At(lines, i), expected[i]);
}

TEST(GizmoLinesTest, DirectionalArrowPointsDownY) {
  const std::vector<float> lines = GizmoLines::DirectionalLightArrow();
  ASSERT_EQ(lines.size(), 8u * 3);
  // The shaft runs from y 0.25 to -0.25; two head sides run from the tip at -0.35 out to x ±0.1 at
  // -0.25, then the head's base runs across.
  const glm::vec3 expected[8] = {{0, 0.25f, 0},  {0, -0.25f, 0},    {0, -0.35f, 0},
                                 {0.1f, -0.25f, 0}, {0, -0.35f, 0}, {-0.1f, -0.25f, 0},
                                 {0.1f, -0.25f, 0}, {-0.1f, -0.25f, 0}};
  for (std::size_t i = 0; i < 8; ++i) ExpectNear(At(lines, i), expected[i]);
}

}  // namespace
