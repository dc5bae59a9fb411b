// The generated meshes of the rounded box and the plane, bit for bit: a checksum of every array
// (positions, normals, texture coordinates, triangles) against the one the generators gave when
// these goldens were taken. Work on the generators' speed must keep every bit.
//
// To take the goldens anew after a deliberate change of a generator, run
//   engine_tests --gtest_filter='ShapeMeshGoldenTest.*'
// and copy the "actual" checksums that the failures print into the tables below.

#include "resource/mesh.h"
#include "scene/components/plane.h"
#include "scene/components/sphere.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// FNV-1a over the bytes of the four arrays, each preceded by its length.
std::uint64_t Checksum(const Mesh& mesh) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  };
  const auto add_array = [&add](const auto& values) {
    const std::uint64_t count = values.size();
    add(&count, sizeof count);
    add(values.data(), values.size() * sizeof(values[0]));
  };
  add_array(mesh.GetPositions());
  add_array(mesh.GetNormals());
  add_array(mesh.GetUVs());
  add_array(mesh.GetTriangles());
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

TEST(ShapeMeshGoldenTest, RoundedBoxKeepsEveryBit) {
  const struct {
    unsigned subdivisions;
    double roundness;
    std::uint64_t checksum;
  } cases[] = {
      {0, 0.5, 0x455a883422da5cf1ull},
      {1, 0.5, 0x02e076ca2e69d2a7ull},
      {2, 0.5, 0x5fb8f76ec1b520b1ull},
      {3, 0.5, 0x9dd4f8d873a2d1a9ull},
      {4, 0.5, 0xeb91572aff4bd916ull},
      {5, 0.5, 0x0b778028511ec157ull},
      {2, 0.0, 0xcaa16c2b20aff561ull},
      {3, 0.0001, 0x66d9ce62ad14f165ull},
      {3, 0.1, 0xcd84f40ee7873cf5ull},
      {4, 0.14, 0x39808456f460e113ull},
      {2, 0.18, 0x066631d991b2daf1ull},
      {3, 0.25, 0xbcc2d0507b5f40d5ull},
      {4, 0.37, 0x7183949521da6eddull},
      {1, 0.49, 0x44c854c2f690b3c7ull},
      {5, 0.03, 0x93d188c1174ed9b7ull},
      {0, 0.0, 0x56a1e3bcd7fa2091ull},
  };
  for (const auto& row : cases) {
    Sphere sphere(Geometry::MeshBuild::Held);
    sphere.roundness_.Set(row.roundness);
    const std::unique_ptr<Mesh> mesh = sphere.CreateMesh(row.subdivisions);
    EXPECT_EQ(Hex(Checksum(*mesh)), Hex(row.checksum))
        << "subdivisions " << row.subdivisions << ", roundness " << row.roundness;
  }
}

TEST(ShapeMeshGoldenTest, PlaneKeepsEveryBit) {
  const std::uint64_t checksums[] = {
      0x10664841ebf7f7f9ull,
      0x1e49c1d8ce1b8f8dull,
      0x4e9cc64b96261995ull,
      0x0be10c655faff063ull,
      0xd49cfbb93648ce2full,
      0x8169088b74522a3eull,
  };
  for (unsigned subdivisions = 0; subdivisions < 6; ++subdivisions) {
    const std::unique_ptr<Mesh> mesh = Plane::CreateMesh(subdivisions);
    EXPECT_EQ(Hex(Checksum(*mesh)), Hex(checksums[subdivisions])) << "subdivisions "
                                                                  << subdivisions;
  }
}

}  // namespace
