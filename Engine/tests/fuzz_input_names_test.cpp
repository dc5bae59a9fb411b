// The names the fuzz targets give their inputs (fuzz/input_names.h): the libraries pick a reader
// by the name, so an input the target misnames never reaches the reader it was grown for.
#include "input_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string MeshName(const std::string& start) {
  return fuzz::MeshExtension(reinterpret_cast<const uint8_t*>(start.data()), start.size());
}

TEST(FuzzInputNamesTest, MeshesAreNamedByTheirFirstBytes) {
  const struct {
    std::string start;
    const char* extension;
  } cases[] = {
      // The mesh library takes PLY's magic in any case.
      {"ply\nformat ascii", ".ply"},
      {"PLY\n", ".ply"},
      {"pLy\nformat ascii", ".ply"},
      {"Ply", ".ply"},
      {"pl", ".obj"},
      {"plx\n", ".obj"},
      {"solid x\n", ".stl"},
      {std::string(80, '\0') + std::string(4, '\1'), ".stl"},
      {"v 0 0 0\n" + std::string(100, ' '), ".obj"},
      {"o a\n", ".obj"},
  };
  for (const auto& c : cases) EXPECT_EQ(MeshName(c.start), c.extension) << c.start;
}

}  // namespace
