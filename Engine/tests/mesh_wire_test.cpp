/*
 * Tests the byte format MeshWire uses for either a mesh or an error text. EncodeMesh and
 * EncodeError build a message, Decode turns it back into MeshArrays or error text, and
 * MeshWireReader takes the same message in pieces through Append before Finish. A round trip keeps
 * every array and the file's mesh and vertex counts, while an error message leaves the arrays
 * alone. Decode returns false and fills problem for each malformed header, count or byte length
 * tried below.
 */
#include "resource/mesh_arrays.h"

#include "resource/mesh_wire_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// One triangle with uvs and normals but no colours, so an absent array is carried too.
MeshArrays Triangle() {
  MeshArrays arrays;
  arrays.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  arrays.triangles = {0, 1, 2};
  arrays.uvs = {0, 0, 1, 0, 0, 1};
  arrays.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  return arrays;
}

// Overwrites four bytes at offset at with value in the host's byte order; at + 4 must lie within
// bytes.
void Set32(std::string& bytes, std::size_t at, uint32_t value) {
  std::memcpy(&bytes[at], &value, sizeof value);
}

TEST(MeshWireTest, MeshAndErrorRoundTrip) {
  MeshArrays decoded;
  std::string error;
  std::string problem;
  ASSERT_TRUE(MeshWire::Decode(MeshWire::EncodeMesh(Triangle()), &decoded, &error, &problem))
      << problem;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(decoded.positions, Triangle().positions);
  EXPECT_EQ(decoded.triangles, Triangle().triangles);
  EXPECT_TRUE(decoded.colors.empty());
  EXPECT_EQ(decoded.uvs, Triangle().uvs);
  EXPECT_EQ(decoded.normals, Triangle().normals);
  // Triangle() sets neither file count, yet the decoded counts come back as 1 mesh and 3 vertices.
  EXPECT_EQ(decoded.file_meshes, 1u);
  EXPECT_EQ(decoded.file_vertices, 3u);

  // How much the file held comes along.
  MeshArrays part = Triangle();
  part.file_meshes = 23;
  // 2^40 does not fit in 32 bits: the file's vertex count takes the 8 bytes from offset 28 to 36.
  part.file_vertices = std::uint64_t{1} << 40;
  ASSERT_TRUE(MeshWire::Decode(MeshWire::EncodeMesh(part), &decoded, &error, &problem)) << problem;
  EXPECT_EQ(decoded.file_meshes, 23u);
  EXPECT_EQ(decoded.file_vertices, std::uint64_t{1} << 40);

  // An error message decodes successfully: it fills error and leaves the arrays as they were.
  MeshArrays untouched = Triangle();
  ASSERT_TRUE(MeshWire::Decode(MeshWire::EncodeError("Invalid mesh \"a.obj\""), &untouched,
                               &error, &problem));
  EXPECT_EQ(error, "Invalid mesh \"a.obj\"");
  EXPECT_EQ(untouched.positions, Triangle().positions);
}

// The reader takes a message in whatever pieces the pipe delivers: one byte at a time, or in
// pieces that cut every field, the result is the same. A large mesh (past the first growth of
// its arrays) checks the growing.
TEST(MeshWireTest, ReaderTakesTheMessageInAnyPieces) {
  // 50000 vertices give 150000 position and colour floats each and 16666 triangles; it carries
  // colours but no uvs or normals, the reverse of Triangle.
  MeshArrays large;
  const std::uint32_t vertices = 50000;
  for (std::uint32_t v = 0; v < vertices; ++v) {
    large.positions.insert(large.positions.end(), {float(v), float(v % 7), float(v % 13)});
    large.colors.insert(large.colors.end(), {0.5f, float(v % 3), 1.0f});
  }
  for (std::uint32_t t = 0; t + 2 < vertices; t += 3)
    large.triangles.insert(large.triangles.end(), {t, t + 1, t + 2});
  for (const MeshArrays& arrays : {Triangle(), large}) {
    const std::string bytes = MeshWire::EncodeMesh(arrays);
    // A piece of 1 byte is the smallest feed, 5 bytes cuts the 4-byte fields at shifting points,
    // and 4093 is not a multiple of 4, so even large pieces end mid-field.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4093}}) {
      SCOPED_TRACE(std::to_string(arrays.positions.size()) + " floats in pieces of " +
                   std::to_string(piece));
      MeshWireReader reader;
      std::string problem;
      for (std::size_t at = 0; at < bytes.size(); at += piece)
        ASSERT_TRUE(reader.Append(bytes.data() + at, std::min(piece, bytes.size() - at), &problem))
            << problem;
      ASSERT_TRUE(reader.Finish(&problem)) << problem;
      EXPECT_EQ(reader.error(), "");
      EXPECT_EQ(reader.arrays().positions, arrays.positions);
      EXPECT_EQ(reader.arrays().triangles, arrays.triangles);
      EXPECT_EQ(reader.arrays().colors, arrays.colors);
      EXPECT_EQ(reader.arrays().uvs, arrays.uvs);
      EXPECT_EQ(reader.arrays().normals, arrays.normals);
    }
  }
}

// Every count is checked against the caps and against the bytes that arrived.
TEST(MeshWireTest, RefusesMalformedResults) {
  const std::string good = MeshWire::EncodeMesh(Triangle());
  // Offsets: magic 0, version 4, status 8, vertices 12, indices 16, flags 20, meshes in the
  // file 24, vertices in the file 28, data 36.
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string wrong_magic = good;
  wrong_magic[0] = 'X';
  std::string wrong_version = good;
  Set32(wrong_version, 4, 1);
  std::string wrong_status = good;
  Set32(wrong_status, 8, 7);
  std::string more_vertices = good;
  // The vertex count and the file's count are both raised to 4, so only the shortage of bytes can
  // reject it.
  Set32(more_vertices, 12, 4);
  Set32(more_vertices, 28, 4);
  std::string too_many_vertices = good;
  Set32(too_many_vertices, 12, MeshWire::kMaxVertices + 1);
  std::string partial_triangle = good;
  Set32(partial_triangle, 16, 4);
  std::string unknown_flag = good;
  Set32(unknown_flag, 20, 8 | 6);
  std::string index_beyond = good;
  // Offset 36 + 9 * 4 + 8 is the third index, right after Triangle's nine position floats; 3 names
  // a vertex past the last (0 to 2).
  Set32(index_beyond, 36 + 9 * 4 + 8, 3);
  std::string no_mesh = good;
  Set32(no_mesh, 24, 0);
  std::string fewer_in_the_file = good;
  Set32(fewer_in_the_file, 28, 2);
  std::string long_error = MeshWire::EncodeError("x");
  // In an error message the field at offset 12 holds the text length.
  Set32(long_error, 12, MeshWire::kMaxErrorLength + 1);
  const Case cases[] = {
      {"Empty", ""},
      {"WrongMagic", wrong_magic},
      {"WrongVersion", wrong_version},
      {"UnknownStatus", wrong_status},
      {"Truncated", good.substr(0, good.size() - 1)},
      {"TrailingByte", good + "x"},
      {"CountsBeyondTheBytes", more_vertices},
      {"VertexCountOverTheCap", too_many_vertices},
      {"IndicesNotInTriangles", partial_triangle},
      {"UnknownFlag", unknown_flag},
      {"IndexBeyondTheVertices", index_beyond},
      {"NoMeshInTheFile", no_mesh},
      {"FewerVerticesInTheFileThanInTheMesh", fewer_in_the_file},
      {"ErrorTextOverTheCap", long_error},
      {"ErrorTextTruncated", MeshWire::EncodeError("some text").substr(0, 18)},
  };
  // Every case must fail with a problem text and leave positions empty, so a rejected message does
  // not half-fill the arrays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshArrays arrays;
    std::string error;
    std::string problem;
    EXPECT_FALSE(MeshWire::Decode(c.bytes, &arrays, &error, &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_TRUE(arrays.positions.empty());
  }
}

}  // namespace
