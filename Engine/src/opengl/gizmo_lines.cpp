/*
 * Builds gizmo line lists by appending six floats, two x, y, z points, per segment. The circle
 * shapes share WalkCircle, which steps around a circle from angle 0 and hands each pair of
 * neighbouring points to a lambda that places them in one or three planes. PointLight extends the
 * output of ThreeCircles with fixed rays.
 */
#include "opengl/gizmo_lines.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kPi = 3.14159265358979323846;

void Segment(std::vector<float>& out, float x0, float y0, float z0, float x1, float y1,
             float z1) {
  for (float v : {x0, y0, z0, x1, y1, z1}) out.push_back(v);
}

// Walks `steps` equal steps around a circle of the radius, calling emit with the previous and
// the new point (cosine and sine parts) of each step.
template <typename Emit>
void WalkCircle(float radius, int steps, Emit emit) {
  float c0 = radius;
  float s0 = 0.0f;
  // Each angle is computed from k rather than summed, so rounding does not drift and the last step
  // lands on 360 degrees. With steps 4, step is 90 and the points are (0, r), (-r, 0), (0, -r),
  // then (r, about 0).
  const double step = 360.0 / steps;
  for (int k = 1; k <= steps; ++k) {
    const double a = step * k * kPi / 180.0;
    const float c = radius * static_cast<float>(std::cos(a));
    const float s = radius * static_cast<float>(std::sin(a));
    emit(c0, s0, c, s);
    c0 = c;
    s0 = s;
  }
}

}  // namespace

std::vector<float> GizmoLines::Camera(float aspect) {
  // The far rectangle is aspect wide and 1 high: aspect 1.5 puts its x from -0.75 to 0.75 and its
  // y from -0.5 to 0.5.
  const float hw = aspect * 0.5f;
  const float tl[3] = {-hw, 0.5f, -1.0f};
  const float tr[3] = {hw, 0.5f, -1.0f};
  const float bl[3] = {-hw, -0.5f, -1.0f};
  const float br[3] = {hw, -0.5f, -1.0f};
  const float o[3] = {0.0f, 0.0f, 0.0f};
  // Four edges from the apex o to the corners and four rectangle edges: 8 segments of 6 floats,
  // the 48 reserved below.
  const float* segments[8][2] = {{o, tl}, {tl, tr}, {o, tr}, {o, bl},
                                 {bl, br}, {o, br}, {tl, bl}, {tr, br}};
  std::vector<float> out;
  out.reserve(48);
  for (const auto& segment : segments) {
    Segment(out, segment[0][0], segment[0][1], segment[0][2], segment[1][0], segment[1][1],
            segment[1][2]);
  }
  return out;
}

std::vector<float> GizmoLines::ThreeCircles(float radius, int steps) {
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(steps) * 18);
  WalkCircle(radius, steps, [&out](float c0, float s0, float c, float s) {
    // Plane x = 0 puts the cosine part on z and the sine part on y; the next two calls use the
    // planes z = 0 (x, y) and y = 0 (x, z). Three segments of 6 floats give the 18 floats reserved
    // per step.
    Segment(out, 0.0f, s0, c0, 0.0f, s, c);
    Segment(out, c0, s0, 0.0f, c, s, 0.0f);
    Segment(out, c0, 0.0f, s0, c, 0.0f, s);
  });
  return out;
}

std::vector<float> GizmoLines::Circle(float radius, int steps) {
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(steps) * 6);
  WalkCircle(radius, steps, [&out](float c0, float s0, float c, float s) {
    Segment(out, c0, s0, 0.0f, c, s, 0.0f);
  });
  return out;
}

std::vector<float> GizmoLines::PointLight() {
  // 40 steps times 3 circles times 2 points give 240 positions, and 18 rays add 36, making 276
  // positions, that is 828 floats.
  std::vector<float> out = ThreeCircles(0.05f, 40);
  out.reserve(276 * 3);
  Segment(out, 0.1f, 0, 0, 0.2f, 0, 0);
  Segment(out, -0.1f, 0, 0, -0.2f, 0, 0);
  Segment(out, 0, 0.1f, 0, 0, 0.2f, 0);
  Segment(out, 0, -0.1f, 0, 0, -0.2f, 0);
  Segment(out, 0, 0, 0.1f, 0, 0, 0.2f);
  Segment(out, 0, 0, -0.1f, 0, 0, -0.2f);
  // d1 = 0.1 / sqrt(2) and d2 = 0.16 / sqrt(2), so each diagonal ray runs at 45 degrees from
  // distance 0.1 to 0.16.
  const float d1 = 0.07071068f;
  const float d2 = 0.11313708f;
  // Plane x = 0.
  Segment(out, 0, d1, d1, 0, d2, d2);
  Segment(out, 0, d1, -d1, 0, d2, -d2);
  Segment(out, 0, -d1, d1, 0, -d2, d2);
  Segment(out, 0, -d1, -d1, 0, -d2, -d2);
  // Plane z = 0.
  Segment(out, d1, d1, 0, d2, d2, 0);
  Segment(out, d1, -d1, 0, d2, -d2, 0);
  Segment(out, -d1, d1, 0, -d2, d2, 0);
  Segment(out, -d1, -d1, 0, -d2, -d2, 0);
  // Plane y = 0.
  Segment(out, d1, 0, d1, d2, 0, d2);
  Segment(out, d1, 0, -d1, d2, 0, -d2);
  Segment(out, -d1, 0, d1, -d2, 0, d2);
  Segment(out, -d1, 0, -d1, -d2, 0, -d2);
  return out;
}

std::vector<float> GizmoLines::DirectionalLightArrow() {
  std::vector<float> out;
  out.reserve(24);
  // The shaft, then the two sides of the head meeting at the tip (0, -0.35), then the head's base
  // at y = -0.25: 4 segments, 24 floats.
  Segment(out, 0, 0.25f, 0, 0, -0.25f, 0);
  Segment(out, 0, -0.35f, 0, 0.1f, -0.25f, 0);
  Segment(out, 0, -0.35f, 0, -0.1f, -0.25f, 0);
  Segment(out, 0.1f, -0.25f, 0, -0.1f, -0.25f, 0);
  return out;
}

std::vector<float> GizmoLines::PlaneCollider(float width, float height) {
  const float a = width * 0.5f;
  const float b = height * 0.5f;
  std::vector<float> out;
  out.reserve(36);
  // Four edges, the diagonal from the top left to the bottom right corner, and the normal: 6
  // segments, 36 floats.
  Segment(out, -a, b, 0, a, b, 0);
  Segment(out, -a, -b, 0, a, -b, 0);
  Segment(out, a, b, 0, a, -b, 0);
  Segment(out, -a, b, 0, -a, -b, 0);
  Segment(out, -a, b, 0, a, -b, 0);
  Segment(out, 0, 0, 0, 0, 0, 0.25f);
  return out;
}
