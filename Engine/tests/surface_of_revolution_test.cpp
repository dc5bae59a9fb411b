/*
 * Tests the SurfaceOfRevolution component, which reads polylines from a curve file, uses the
 * quality choice to pick one of them, and lathes that polyline into a triangle mesh. The fixture
 * gives each test a fresh temporary directory for profile files and records every log message
 * through a listener. Each test sets the component's quality_ and curve_ properties and then
 * inspects GetMesh and GetProfiles. The kProfileCases table drives the file-reading cases, and
 * each row is checked for mesh sizes, for soundness through ExpectSoundMesh, and for the exact
 * error line. The static CreateMesh is called directly for degenerate and too-small profiles.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logger.h"
#include "properties/choice_property.h"
#include "properties/file_property.h"
#include "properties/resource_property.h"
#include "resource/mesh.h"
#include "scene/components/component.h"
#include "scene/components/surface_of_revolution.h"
#include "value_recorder.h"

namespace {

// How a fixture file comes to be.
enum class FileKind { Text, Missing, Directory, Fifo, DevZero, Oversized, TooManyPoints, AtPointCap };

// One row of the ProfileFiles test. A polyline of m points lathed with s segments gives m*(s+1)
// vertices and 6*(m-1)*s indices, and a file's polyline is lathed with s = m. For example,
// TwoPoints gives 2*3 = 6 vertices and 6*1*2 = 12 indices.
struct ProfileCase {
  const char* name;
  FileKind kind;
  const char* text;  // FileKind::Text only
  // Picks the polyline by index. Past the last polyline, as with Poor on a three-polyline file,
  // the rows expect polyline 0's two-point mesh.
  int quality;       // set before the file is loaded
  std::size_t vertices;
  std::size_t indices;
  std::size_t segments;  // points of the polyline lathed; 0 for an empty mesh
  // The one line logged at priority 3, with "%s" standing for the file's path; nullptr: none,
  // and the file's mesh replaces the built-in one.
  const char* error;
};

// Three polylines of 2, 3 and 4 points, each begun after a "-" line. At High, Medium and Low they
// give 6, 12 and 20 vertices.
const char kThreePolylines[] =
    "0 1\n1 0\n"
    "-\n0 1\n0.5 0.5\n1 0\n"
    "-\n0 1\n0.3 0.6\n0.6 0.3\n1 0\n";

// The error that the malformed-line rows all hit on their second line.
const char kInvalidLine2[] =
    "Invalid point on line 2 of file \"%s\": expected two finite numbers separated by a blank";

// The built-in double cone: 5 points, 5 segments.
constexpr std::size_t kBuiltinVertices = 30;
// 5 points * (5 + 1) vertices, and 6 * 4 * 5 indices.
constexpr std::size_t kBuiltinIndices = 120;

// Error rows expect the built-in mesh to survive unchanged. "1e-50" is accepted because it
// underflows to zero, while "1e39" is refused as beyond float range. StartsWithSeparatorHigh
// leaves polyline 0 empty, so its mesh is empty without any error.
const ProfileCase kProfileCases[] = {
    {"TwoPoints", FileKind::Text, "0 1\n1 0", 0, 6, 12, 2, nullptr},
    {"TwoPointsWithFinalNewline", FileKind::Text, "0 1\n1 0\n", 0, 6, 12, 2, nullptr},
    {"CarriageReturnAfterNumbers", FileKind::Text, "0 1\r\n1 0\r\n", 0, 6, 12, 2, nullptr},
    {"PointWithoutSpace", FileKind::Text, "0 1\n0.5\n", 0, 6, 12, 2, nullptr},
    {"StartsWithSeparatorHigh", FileKind::Text, "-\n0 1\n1 0\n", 0, 0, 0, 0, nullptr},
    {"StartsWithSeparatorMedium", FileKind::Text, "-\n0 1\n1 0\n", 1, 6, 12, 2, nullptr},
    {"ThreePolylinesHigh", FileKind::Text, kThreePolylines, 0, 6, 12, 2, nullptr},
    {"ThreePolylinesMedium", FileKind::Text, kThreePolylines, 1, 12, 36, 3, nullptr},
    {"ThreePolylinesLow", FileKind::Text, kThreePolylines, 2, 20, 72, 4, nullptr},
    {"ThreePolylinesPoorFallsBack", FileKind::Text, kThreePolylines, 3, 6, 12, 2, nullptr},
    {"UnderflowReadsAsZero", FileKind::Text, "1e-50 1\n1 0\n", 0, 6, 12, 2, nullptr},
    {"EmptyFile", FileKind::Text, "", 0, 0, 0, 0, nullptr},
    {"AtPointCap", FileKind::AtPointCap, nullptr, 0, 1024 * 1025, 6 * 1024 * 1023, 1024, nullptr},
    {"SeparatorWithCarriageReturn", FileKind::Text, "0 1\n-\r\n1 0\n", 0, kBuiltinVertices,
     kBuiltinIndices, 5, kInvalidLine2},
    {"EmptyLine", FileKind::Text, "0 1\n\n1 0\n", 0, kBuiltinVertices, kBuiltinIndices, 5,
     kInvalidLine2},
    {"MissingY", FileKind::Text, "0 1\n1 \n", 0, kBuiltinVertices, kBuiltinIndices, 5,
     kInvalidLine2},
    {"NotANumber", FileKind::Text, "0 1\nnan 0\n", 0, kBuiltinVertices, kBuiltinIndices, 5,
     kInvalidLine2},
    {"Infinity", FileKind::Text, "0 1\n1 inf\n", 0, kBuiltinVertices, kBuiltinIndices, 5,
     kInvalidLine2},
    {"BeyondFloatRange", FileKind::Text, "0 1\n1e39 0\n", 0, kBuiltinVertices, kBuiltinIndices,
     5, kInvalidLine2},
    {"Missing", FileKind::Missing, nullptr, 0, kBuiltinVertices, kBuiltinIndices, 5,
     "Cannot open file \"%s\": No such file or directory"},
    {"Directory", FileKind::Directory, nullptr, 0, kBuiltinVertices, kBuiltinIndices, 5,
     "Cannot open file \"%s\": Is a directory"},
    {"Fifo", FileKind::Fifo, nullptr, 0, kBuiltinVertices, kBuiltinIndices, 5,
     "Cannot open file \"%s\": Not a regular file"},
    {"EndlessDevice", FileKind::DevZero, nullptr, 0, kBuiltinVertices, kBuiltinIndices, 5,
     "Cannot open file \"%s\": Not a regular file"},
    {"Oversized", FileKind::Oversized, nullptr, 0, kBuiltinVertices, kBuiltinIndices, 5,
     "File \"%s\" is larger than 1048576 bytes"},
    {"TooManyPoints", FileKind::TooManyPoints, nullptr, 0, kBuiltinVertices, kBuiltinIndices, 5,
     "Too many points on line 1027 of file \"%s\": a polyline holds at most 1024 points"},
};

// Only the first "%s" is replaced. A pattern without one comes back unchanged.
std::string ReplacePath(const char* pattern, const std::string& path) {
  std::string text = pattern;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// Point i is written as "i -i". For example, PointLines(2) gives "0 -0.000000\n1 -1.000000\n",
// because std::to_string prints doubles with six decimals.
std::string PointLines(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += std::to_string(i) + " " + std::to_string(-static_cast<double>(i)) + "\n";
  return text;
}

// Reads vertex number vertex out of a flat x,y,z array. The caller must keep 3*vertex+2 within the
// array.
glm::vec3 Vec3At(const std::vector<float>& array, std::size_t vertex) {
  return {array[3 * vertex], array[3 * vertex + 1], array[3 * vertex + 2]};
}

// Every value finite, every array of whole vertices, every index in range, every normal of unit
// length; and, unless the surface is flat (2 segments), each triangle faces the way its vertex
// normals point.
void ExpectSoundMesh(const Mesh& mesh, std::size_t segments) {
  const std::vector<float>& positions = mesh.GetPositions();
  const std::vector<float>& normals = mesh.GetNormals();
  const std::vector<float>& uvs = mesh.GetUVs();
  // Whole vertices only: a positions array that is not a multiple of 3 would disagree with the
  // normals or UV sizes checked next.
  const std::size_t vertices = positions.size() / 3;
  ASSERT_EQ(normals.size(), positions.size());
  ASSERT_EQ(uvs.size(), 2 * vertices);
  EXPECT_TRUE(mesh.GetColors().empty());
  // Counted rather than asserted one by one: the largest fixture has a million vertices.
  std::size_t not_finite = 0;
  for (float value : positions) not_finite += !std::isfinite(value);
  for (float value : uvs) not_finite += !std::isfinite(value);
  EXPECT_EQ(not_finite, 0u);
  std::size_t not_unit = 0;
  for (std::size_t v = 0; v < vertices; ++v)
    not_unit += !(std::fabs(glm::length(Vec3At(normals, v)) - 1.0f) < 1e-5f);
  EXPECT_EQ(not_unit, 0u);
  const std::vector<uint32_t>& triangles = mesh.GetTriangles();
  std::size_t out_of_range = 0;
  for (uint32_t index : triangles) out_of_range += index >= vertices;
  // Asserted rather than expected, because the facing check below reads positions through these
  // indices.
  ASSERT_EQ(out_of_range, 0u);
  // The facing check is skipped when segments is below 3, which is also what callers pass (0) for
  // degenerate profiles.
  if (segments < 3) return;
  std::size_t checked = 0;
  std::size_t facing_away = 0;
  // The loop covers whole triangles only; any trailing index short of three is ignored.
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const glm::vec3 a = Vec3At(positions, triangles[t]);
    const glm::vec3 b = Vec3At(positions, triangles[t + 1]);
    const glm::vec3 c = Vec3At(positions, triangles[t + 2]);
    const glm::vec3 face = glm::cross(b - a, c - a);
    // A triangle of zero area has no face direction to compare, so it is skipped.
    if (glm::length(face) < 1e-6f) continue;  // the triangles that meet the axis in a point
    const glm::vec3 vertex_normals = Vec3At(normals, triangles[t]) +
                                     Vec3At(normals, triangles[t + 1]) +
                                     Vec3At(normals, triangles[t + 2]);
    // If the three vertex normals cancel out, normalize yields NaN, the comparison fails, and the
    // triangle counts as facing away.
    facing_away += !(glm::dot(glm::normalize(face), glm::normalize(vertex_normals)) > 0.2f);
    ++checked;
  }
  EXPECT_EQ(facing_away, 0u);
  // Guards against a mesh in which every triangle was skipped, which would pass the check above
  // without testing anything.
  EXPECT_GT(checked, 0u);
}

// A scratch directory for profile files and a record of what the log receives.
class SurfaceOfRevolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "surface_of_revolution_XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the writable buffer in place, so pattern then holds the
    // created directory's name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The lambda captures this, so TearDown must detach under the same name before the fixture
    // dies.
    Debug::Log.AttachListener("SurfaceOfRevolutionTest",
                              [this](std::string message, Priority priority) {
                                log_.emplace_back(std::move(message), priority);
                              });
  }
  void TearDown() override {
    Debug::Log.DetachListener("SurfaceOfRevolutionTest");
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps "\r\n" exactly as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The path of the case's file, made as the case describes.
  std::string MakeFile(const ProfileCase& row) {
    const std::string path = (dir_ / row.name).string();
    switch (row.kind) {
      case FileKind::Text:
        return WriteFile(row.name, row.text);
      case FileKind::Missing:
        // Nothing is created, so opening this path fails with "No such file or directory".
        return path;
      case FileKind::Directory:
        std::filesystem::create_directory(path);
        return path;
      case FileKind::Fifo:
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
      case FileKind::DevZero:
        // A character device that never ends. The reader must refuse it as not a regular file
        // instead of reading it.
        return "/dev/zero";
      case FileKind::Oversized:
        // One byte over the 1048576 limit. Its only error is the size, although every line is also
        // empty.
        return WriteFile(row.name, std::string(1048577, '\n'));
      case FileKind::TooManyPoints:
        // Polyline 0 holds one point; polyline 1 reaches 1025 points on line 2 + 1025.
        return WriteFile(row.name, "0 0\n-\n" + PointLines(1025));
      case FileKind::AtPointCap:
        // Two polylines of exactly 1024 points each. High lathes the first, giving 1024*1025
        // vertices.
        return WriteFile(row.name, PointLines(1024) + "-\n" + PointLines(1024));
    }
    // Reached only by a FileKind value that the switch does not list.
    return path;
  }

  // Keeps, in order, just the messages logged with Priority::Error.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& [message, priority] : log_)
      if (priority == Priority::Error) errors.push_back(message);
    return errors;
  }

  std::filesystem::path dir_;
  std::vector<std::pair<std::string, Priority>> log_;
};

TEST_F(SurfaceOfRevolutionTest, NewSurfaceLathesTheBuiltinDoubleCone) {
  SurfaceOfRevolution surface;
  EXPECT_EQ(surface.GetType(), ComponentType::SurfaceOfRevolution);
  EXPECT_EQ(surface.GetCategory(), ComponentType::Geometry);
  const std::vector<Property*> properties = surface.GetProperties();
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0], &surface.mesh_property_);
  EXPECT_EQ(properties[1], &surface.curve_);
  EXPECT_EQ(properties[2], &surface.quality_);
  EXPECT_TRUE(surface.mesh_property_.IsHidden());
  EXPECT_EQ(surface.curve_.GetName(), "Curve");
  EXPECT_EQ(surface.curve_.GetFileType(), FileType::Curve);
  EXPECT_EQ(surface.curve_.Get(), "");
  EXPECT_EQ(surface.quality_.GetName(), "Quality");
  EXPECT_EQ(surface.quality_.GetChoices(),
            (std::vector<std::string>{"High", "Medium", "Low", "Poor"}));
  EXPECT_EQ(surface.quality_.Get(), 0);

  // With no file set, the surface holds a single built-in profile.
  ASSERT_EQ(surface.GetProfiles().size(), 1u);
  EXPECT_EQ(surface.GetProfiles()[0], (std::vector<glm::vec2>{
                                          {0, 0.5f}, {0.25f, 0.25f}, {0.5f, 0}, {0.25f, -0.25f},
                                          {0, -0.5f}}));
  const Mesh* mesh = surface.GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetName(), "Surface of Revolution");
  EXPECT_EQ(mesh->GetMeshType(), MeshType::Triangles);
  EXPECT_EQ(mesh->GetPositions().size(), 3 * kBuiltinVertices);
  EXPECT_EQ(mesh->GetTriangles().size(), kBuiltinIndices);
  ExpectSoundMesh(*mesh, 5);

  // Ring 0 is the tip, ring 2 the equator: (0.5, 0, 0) with the normal of its segment to
  // (0.25, -0.25); v runs from 1 at the first point to 0 at the last, u from 0 round to 1.
  EXPECT_EQ(Vec3At(mesh->GetPositions(), 0), glm::vec3(0, 0.5f, 0));
  // Each ring holds segments + 1 = 6 vertices, the last repeating the first at u = 1, so vertex 12
  // is point 2 of the profile at angle 0.
  EXPECT_EQ(Vec3At(mesh->GetPositions(), 12), glm::vec3(0.5f, 0, 0));
  const glm::vec3 equator_normal = Vec3At(mesh->GetNormals(), 12);
  EXPECT_NEAR(equator_normal.x, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(equator_normal.y, -std::sqrt(0.5f), 1e-6f);
  EXPECT_FLOAT_EQ(mesh->GetUVs()[1], 1.0f);
  EXPECT_FLOAT_EQ(mesh->GetUVs()[2 * 12 + 1], 0.5f);
  EXPECT_FLOAT_EQ(mesh->GetUVs()[2 * 29 + 1], 0.0f);
  // Vertex 5 closes ring 0, so its u is 1.
  EXPECT_NEAR(mesh->GetUVs()[2 * 5], 1.0f, 1e-6f);
  // The first quad joins ring 1 (vertices 6 and 7) to ring 0 (vertices 0 and 1) as two triangles.
  EXPECT_EQ(std::vector<uint32_t>(mesh->GetTriangles().begin(), mesh->GetTriangles().begin() + 6),
            (std::vector<uint32_t>{6, 0, 7, 0, 1, 7}));
}

TEST_F(SurfaceOfRevolutionTest, ProfileFiles) {
  for (const ProfileCase& row : kProfileCases) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SurfaceOfRevolution surface;
    // The quality is set before loading, so the choice must already apply when the file is first
    // read.
    surface.quality_.Set(row.quality);
    // Kept to compare pointers: a failed load must leave this same mesh, and a good one must
    // replace it.
    const Mesh* before = surface.GetMesh();
    const std::string path = MakeFile(row);
    surface.curve_.Set(path);

    EXPECT_EQ(surface.curve_.Get(), path);
    const Mesh* mesh = surface.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPositions().size(), 3 * row.vertices);
    EXPECT_EQ(mesh->GetTriangles().size(), row.indices);
    ExpectSoundMesh(*mesh, row.segments);
    if (row.error != nullptr) {
      EXPECT_EQ(Errors(), std::vector<std::string>{ReplacePath(row.error, path)});
      EXPECT_EQ(mesh, before);
      EXPECT_EQ(surface.GetProfiles().size(), 1u);
    } else {
      EXPECT_TRUE(Errors().empty());
      EXPECT_NE(mesh, before);
    }
  }
}

TEST_F(SurfaceOfRevolutionTest, QualityPicksThePolylineWithoutRereadingTheFile) {
  SurfaceOfRevolution surface;
  // The file is removed right after loading, so each later mesh must come from profiles already
  // held, not from rereading.
  const std::string path = WriteFile("three.apts", kThreePolylines);
  surface.curve_.Set(path);
  std::filesystem::remove(path);

  // Pairs of quality and expected vertex count: 2 gives 4 points and 20 vertices, 1 gives 12, and
  // both 3 and the out-of-range 9 fall back to the two-point polyline's 6.
  const std::pair<int, std::size_t> steps[] = {{2, 20}, {1, 12}, {3, 6}, {9, 6}, {0, 6}};
  for (const auto& [quality, vertices] : steps) {
    SCOPED_TRACE(quality);
    surface.quality_.Set(quality);
    EXPECT_EQ(surface.GetMesh()->GetPositions().size(), 3 * vertices);
  }
  EXPECT_EQ(surface.GetProfiles().size(), 3u);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SurfaceOfRevolutionTest, FailedReadKeepsTheFileLoadedBefore) {
  SurfaceOfRevolution surface;
  surface.quality_.Set(1);
  surface.curve_.Set(WriteFile("three.apts", kThreePolylines));
  const Mesh* loaded = surface.GetMesh();
  // Medium picks the three-point polyline: 3 * (3 + 1) = 12 vertices.
  ASSERT_EQ(loaded->GetPositions().size(), 3u * 12);

  surface.curve_.Set(WriteFile("bad.apts", "0 1\nx 2\n"));
  EXPECT_EQ(surface.GetMesh(), loaded);
  EXPECT_EQ(surface.GetProfiles().size(), 3u);
  // The quality still chooses among the polylines of the good file.
  surface.quality_.Set(2);
  EXPECT_EQ(surface.GetMesh()->GetPositions().size(), 3u * 20);
}

TEST_F(SurfaceOfRevolutionTest, EmptyPathChangesNothingAndLogsNothing) {
  SurfaceOfRevolution surface;
  surface.curve_.Set(WriteFile("two.apts", "0 1\n1 0\n"));
  const Mesh* loaded = surface.GetMesh();
  surface.curve_.Set(std::string());
  EXPECT_EQ(surface.GetMesh(), loaded);
  // log_ is checked rather than Errors(), so no message of any priority may appear.
  EXPECT_TRUE(log_.empty());
}

// The rebuild stores the new mesh in "Mesh" before the old one goes, silently; under the address
// sanitizer a detach from a freed mesh would fail this test.
TEST_F(SurfaceOfRevolutionTest, RebuildSwapsTheMeshSilently) {
  SurfaceOfRevolution surface;
  ValueRecorder<Mesh*> recorder;
  // The recorder would catch any value_changed_ notice from the hidden mesh property while the
  // surface rebuilds.
  surface.mesh_property_.value_changed_.Add(&recorder, &ValueRecorder<Mesh*>::On);
  surface.quality_.Set(1);
  surface.curve_.Set(WriteFile("two.apts", "0 1\n1 0\n"));
  EXPECT_TRUE(recorder.values.empty());
  Mesh* mesh = surface.GetMesh();
  // The new mesh holds exactly one deletion subscription, the property's own, so the swap neither
  // dropped it nor added a second one.
  EXPECT_TRUE(mesh->deleted_.Contains(&surface.mesh_property_,
                                      &ResourceProperty<Mesh>::AssetDeleted));
  EXPECT_EQ(mesh->deleted_.Size(), 1u);
  // Notification is on again once the silent swap is done.
  EXPECT_TRUE(surface.mesh_property_.IsNotifying());
}

TEST_F(SurfaceOfRevolutionTest, DuplicateKeepsItsSurfaceWhenTheSourceGoes) {
  auto source = std::make_unique<SurfaceOfRevolution>();
  source->quality_.Set(2);
  source->curve_.Set(WriteFile("three.apts", kThreePolylines));
  std::unique_ptr<Component> copy(source->DuplicateComponent());
  auto* surface = dynamic_cast<SurfaceOfRevolution*>(copy.get());
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(surface->GetMesh(), source->GetMesh());
  EXPECT_EQ(surface->curve_.Get(), source->curve_.Get());
  EXPECT_EQ(surface->quality_.Get(), 2);
  EXPECT_TRUE(surface->mesh_property_.IsHidden());
  // The duplicate did not subscribe to the source's mesh; only the source's own property did.
  EXPECT_EQ(source->GetMesh()->deleted_.Size(), 1u);
  // Copied by value before the source, and with it the source's mesh, is destroyed.
  const std::vector<float> positions = source->GetMesh()->GetPositions();

  source.reset();
  ASSERT_NE(surface->GetMesh(), nullptr);
  EXPECT_EQ(surface->GetMesh()->GetPositions(), positions);
  surface->quality_.Set(1);
  // After the source is gone, the duplicate still switches to the three-point polyline: 3 * 4 = 12
  // vertices.
  EXPECT_EQ(surface->GetMesh()->GetPositions().size(), 3u * 12);
  EXPECT_TRUE(Errors().empty());
}

// The example profile shipped beside the executable: four polylines, listed top to bottom.
TEST_F(SurfaceOfRevolutionTest, ShippedVaseLoadsAtEveryQuality) {
  // Found through the running executable's path, so the test does not depend on the working
  // directory (Linux /proc).
  const std::string path =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets/vase.apts")
          .string();
  SurfaceOfRevolution surface;
  surface.curve_.Set(path);
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(surface.GetProfiles().size(), 4u);
  for (int quality = 0; quality < 4; ++quality) {
    SCOPED_TRACE(quality);
    surface.quality_.Set(quality);
    // Quality q lathes polyline q, whose m points give m * (m + 1) vertices.
    const std::size_t m = surface.GetProfiles()[quality].size();
    EXPECT_EQ(surface.GetMesh()->GetPositions().size(), 3 * m * (m + 1));
    ExpectSoundMesh(*surface.GetMesh(), m);
  }
}

struct DegenerateProfile {
  const char* name;
  std::vector<glm::vec2> points;
};

// Profiles a user can write that have no length somewhere, or whose differences overflow a
// float: the mesh must stay finite with unit normals.
TEST(SurfaceOfRevolutionMeshTest, DegenerateProfilesStayFinite) {
  // Repeated and axis points give segments or rings of zero length, and coordinates of ±3e38
  // overflow a float when subtracted.
  const DegenerateProfile profiles[] = {
      {"RepeatedPoints", {{0, 1}, {0, 1}, {1, 0}, {1, 0}}},
      {"OnePointTwice", {{1, 1}, {1, 1}}},
      {"AllOnTheAxis", {{0, 0}, {0, 0}, {0, 0}}},
      {"HugeCoordinates", {{3e38f, 3e38f}, {-3e38f, -3e38f}, {3e38f, -3e38f}}},
  };
  for (const DegenerateProfile& profile : profiles) {
    SCOPED_TRACE(profile.name);
    const std::unique_ptr<Mesh> mesh = SurfaceOfRevolution::CreateMesh(
        profile.points, static_cast<unsigned>(profile.points.size()));
    const std::size_t m = profile.points.size();
    EXPECT_EQ(mesh->GetPositions().size(), 3 * m * (m + 1));
    // Segments 0 skips the facing check, since degenerate triangles have no dependable direction.
    ExpectSoundMesh(*mesh, 0);
    // Asserted per value so the first non-finite normal stops the case.
    for (float value : mesh->GetNormals()) ASSERT_TRUE(std::isfinite(value));
  }
  // A repeated point takes the normal of the next segment that has a length.
  const std::unique_ptr<Mesh> mesh = SurfaceOfRevolution::CreateMesh(profiles[0].points, 4);
  const glm::vec3 n = Vec3At(mesh->GetNormals(), 0);
  EXPECT_NEAR(n.x, std::sqrt(0.5f), 1e-6f);
  // Point 0 repeats (0, 1), so its normal comes from the segment (0, 1) to (1, 0). That segment
  // runs along (1, -1), which gives the outward normal (√0.5, √0.5).
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6f);
}

TEST(SurfaceOfRevolutionMeshTest, TooFewPointsOrSegmentsGiveAnEmptyMesh) {
  const std::vector<glm::vec2> one = {{1, 1}};
  const std::vector<glm::vec2> two = {{0, 1}, {1, 0}};
  for (const auto& [profile, segments] :
       {std::make_pair(one, 1u), std::make_pair(two, 0u), std::make_pair(std::vector<glm::vec2>(), 3u)}) {
    const std::unique_ptr<Mesh> mesh = SurfaceOfRevolution::CreateMesh(profile, segments);
    EXPECT_TRUE(mesh->GetPositions().empty());
    EXPECT_TRUE(mesh->GetTriangles().empty());
  }
  // More vertices than 32-bit indices reach.
  EXPECT_TRUE(SurfaceOfRevolution::CreateMesh(two, 0xFFFFFFFFu)->GetPositions().empty());
}

}  // namespace
