#pragma once

#include <vector>

// Builds the positions of the line gizmos that GLRenderer draws for cameras, lights and
// colliders: flat x, y, z triples in the gizmo's local frame, consecutive pairs being segments
// (MeshType 2).
class GizmoLines {
 public:
  GizmoLines() = delete;

  // Frustum of depth 1 with a far rectangle `aspect` wide and 1 high at z = -1: 16 positions.
  static std::vector<float> Camera(float aspect);

  // Three circles of radius 0.05 in the planes x = 0, z = 0 and y = 0, six axis rays from 0.1 to
  // 0.2 and twelve diagonal rays from 0.1 to 0.16: 276 positions.
  static std::vector<float> PointLight();

  // One arrow along -Y, shaft from y = 0.25 to -0.25 and a head down to -0.35: 8 positions.
  static std::vector<float> DirectionalLightArrow();

  // Three circles of the radius in the planes x = 0, z = 0 and y = 0, `steps` segments each, built
  // together step by step from the point (radius, 0): 6 x steps positions.
  static std::vector<float> ThreeCircles(float radius, int steps);

  // One circle of the radius in the plane z = 0, `steps` segments: 2 x steps positions.
  static std::vector<float> Circle(float radius, int steps);

  // Rectangle of the width and height in the XY plane with one diagonal and a normal line of
  // length 0.25 along +Z: 12 positions.
  static std::vector<float> PlaneCollider(float width, float height);
};
