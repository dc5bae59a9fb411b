#pragma once

#include <cstdint>
#include <vector>

// A size x size grid of unit cells in the xy plane: vertex (x, y) is at (x, y, height(x, y)) with
// index y * size + x, and every cell is split along the same diagonal, so an interior vertex has
// six neighbours. Header-only, for tests and benchmarks alike.

template <typename Height>
std::vector<float> GridPositions(uint32_t size, Height height) {
  std::vector<float> p;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) p.insert(p.end(), {float(x), float(y), height(x, y)});
  return p;
}

// Texture coordinates running from (0, 0) at vertex (0, 0) to (1, 1) at the far corner.
inline std::vector<float> GridUVs(uint32_t size) {
  std::vector<float> uv;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x)
      uv.insert(uv.end(), {float(x) / (size - 1), float(y) / (size - 1)});
  return uv;
}

inline std::vector<uint32_t> GridTriangles(uint32_t size) {
  std::vector<uint32_t> t;
  for (uint32_t y = 0; y + 1 < size; ++y)
    for (uint32_t x = 0; x + 1 < size; ++x) {
      const uint32_t i = y * size + x;
      t.insert(t.end(), {i, i + 1, i + size + 1, i, i + size + 1, i + size});
    }
  return t;
}
