#include "resource/importers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include "file_io_exception.h"
#include "import_limits.h"
#include "logger.h"
#include "resource/import_helper.h"
#include "resource/mesh.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"
#include "scratch_folder_test.h"

// Every importer test writes its input files into a fresh folder of its own.
class ImportersTest : public ScratchFolderTest {};

// --- A minimal PNG writer: one IDAT with a single stored (uncompressed) deflate block. ---

static uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

static uint32_t Adler32(const std::string& bytes) {
  uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

static std::string BigEndian32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

static std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian32(static_cast<uint32_t>(data.size())) + type + data +
         BigEndian32(Crc32(type + data));
}

// color_type: 0 grey, 2 RGB, 6 RGBA; rows top first, `channels` bytes per pixel.
static std::string Png(uint32_t width, uint32_t height, char color_type, int channels,
                       const std::vector<unsigned char>& pixels) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(pixels.data()) + y * width * channels,
               width * channels);
  }
  const uint16_t len = static_cast<uint16_t>(raw.size());
  std::string zlib = {char(0x78),
                      char(0x01),
                      char(0x01),
                      char(len & 0xFF),
                      char(len >> 8),
                      char(~len & 0xFF),
                      char((~len >> 8) & 0xFF)};
  zlib += raw + BigEndian32(Adler32(raw));
  const std::string ihdr =
      BigEndian32(width) + BigEndian32(height) + std::string{8, color_type, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", zlib) +
         Chunk("IEND", "");
}

// An uncompressed 24-bit TGA with the default bottom-left origin: rows are stored bottom first,
// pixels as B, G, R. `rgb` is given top row first.
static std::string Tga(uint16_t width, uint16_t height, const std::vector<unsigned char>& rgb) {
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = char(width & 0xFF);
  out[13] = char(width >> 8);
  out[14] = char(height & 0xFF);
  out[15] = char(height >> 8);
  out[16] = 24;
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgb[(y * width + x) * 3];
      out += {char(p[2]), char(p[1]), char(p[0])};
    }
  return out;
}

static std::vector<unsigned char> Bytes(const Texture& texture) {
  return {texture.GetPixels(), texture.GetPixels() + texture.GetPixelsSize()};
}

struct ImageCase {
  const char* name;
  const char* file;
  std::string bytes;
  unsigned width;
  unsigned height;
  std::vector<unsigned char> rgba;  // expected, first row first
};

class ImportTextureTest : public ImportersTest, public testing::WithParamInterface<ImageCase> {};

TEST_P(ImportTextureTest, DecodesToRgbaTopRowFirst) {
  const ImageCase& c = GetParam();
  const std::string path = Write(c.file, c.bytes);
  std::unique_ptr<Texture> texture = Importers::ImportTexture("Image", path);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetName(), "Image");
  EXPECT_EQ(texture->GetPath(), path);
  EXPECT_EQ(texture->GetWidth(), c.width);
  EXPECT_EQ(texture->GetHeight(), c.height);
  EXPECT_EQ(Bytes(*texture), c.rgba);
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImportTextureTest,
    testing::Values(ImageCase{"GreyPng",
                              "grey.png",
                              Png(2, 1, 0, 1, {10, 200}),
                              2,
                              1,
                              {10, 10, 10, 255, 200, 200, 200, 255}},
                    ImageCase{"RgbPng",
                              "rgb.png",
                              Png(1, 2, 2, 3, {255, 0, 0, 0, 0, 255}),
                              1,
                              2,
                              {255, 0, 0, 255, 0, 0, 255, 255}},
                    ImageCase{
                        "RgbaPng",
                        "rgba.png",
                        Png(2, 2, 6, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                        2,
                        2,
                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                    ImageCase{"BottomUpTga",
                              "image.tga",
                              Tga(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
                              2,
                              2,
                              {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// The message names the file and then gives a reason; the reason itself is the system's.
static void ExpectImageFailure(const std::string& path) {
  try {
    Importers::ImportTexture("Broken", path);
    FAIL() << "no exception for " << path;
  } catch (const FileIOException& e) {
    const std::string message = e.what();
    const std::string head = "Failed to import image \"" + path + "\": ";
    ASSERT_EQ(message.substr(0, head.size()), head);
    const std::string reason = message.substr(head.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason, "Success");
  }
}

TEST_F(ImportersTest, CorruptImageFailsWithTheFileAndAReason) {
  ExpectImageFailure(Write("corrupt.png", "\x89PNG\r\n\x1a\n but nothing after the signature"));
  ExpectImageFailure(Write("noise.tga", std::string("\x01\x02\x03", 3)));
}

TEST_F(ImportersTest, MissingImageFailsWithTheFileAndTheSystemReason) {
  ExpectImageFailure((dir_ / "missing.png").string());
}

// --- Meshes ---

struct MeshCase {
  const char* name;
  const char* file;
  const char* contents;
  const char* error;  // message before the quoted path; null when the import succeeds
  size_t vertices;
  size_t triangles;
  bool uvs;
  bool colors;
  const char* reason = nullptr;  // what follows the quoted path after ": ", if anything
};

static const char kPly[] =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
    "property uchar alpha\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0 255 0 0 128\n1 0 0 0 255 0 64\n0 1 0 0 0 255 0\n3 0 1 2\n";

static const MeshCase kMeshCases[] = {
    {"LinesOnly", "lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n",
     "Mesh with non-triangular faces ", 0, 0, false, false},
    {"VerticesOnly", "vertices.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\n", "Failed to import mesh ", 0, 0,
     false, false, "the file holds no triangle mesh, only points or lines"},
    {"PointThenTriangle", "point.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 5 5 5\np 4\nf 1 2 3\n",
     nullptr, 3, 1, false, false},
    {"TwoObjects", "two.obj",
     "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
     "o B\nv 0 0 2\nv 1 0 2\nv 1 1 2\nv 0 1 2\nf 4 5 6 7\n",
     nullptr, 3, 1, false, false},
    {"QuadCube", "cube.obj",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
     "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n",
     nullptr, 8, 12, false, false},
    {"WithUvsAndNormals", "full.obj",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n", nullptr,
     3, 1, true, false},
    {"RgbaColoursPly", "colours.ply", kPly, nullptr, 3, 1, false, true},
    {"AsciiStl", "triangle.stl",
     "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
     "endloop\nendfacet\nendsolid t\n",
     nullptr, 3, 1, false, false},
    {"CorruptPly", "corrupt.ply", "ply\nformat garbage\nthis is not a mesh\nend_header\n",
     "Failed to import mesh ", 0, 0, false, false, "Invalid .ply file: Unknown file format"},
};

class ImportMeshTest : public ImportersTest, public testing::WithParamInterface<MeshCase> {};

TEST_P(ImportMeshTest, ImportsTheFirstTriangleMeshOrNamesTheFile) {
  const MeshCase& c = GetParam();
  const std::string path = Write(c.file, c.contents);
  if (c.error != nullptr) {
    try {
      Importers::ImportMesh("Model", path);
      FAIL() << "no exception";
    } catch (const FileIOException& e) {
      EXPECT_EQ(std::string(e.what()), c.error + ("\"" + path + "\"") +
                                           (c.reason != nullptr ? std::string(": ") + c.reason
                                                                : std::string()));
    }
    return;
  }
  std::unique_ptr<Mesh> mesh = Importers::ImportMesh("Model", path);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetName(), "Model");
  EXPECT_EQ(mesh->GetPath(), path);
  EXPECT_EQ(mesh->GetMeshType(), MeshType::Triangles);
  const size_t n = mesh->GetPositions().size() / 3;
  EXPECT_EQ(mesh->GetPositions().size(), c.vertices * 3);
  EXPECT_EQ(mesh->GetTriangles().size(), c.triangles * 3);
  for (uint32_t index : mesh->GetTriangles()) EXPECT_LT(index, n);
  EXPECT_EQ(mesh->GetUVs().size(), c.uvs ? n * 2 : 0u);
  EXPECT_EQ(mesh->GetColors().size(), c.colors ? n * 3 : 0u);
  // Normals always come, from the file or from the post-processing, and have unit length.
  ASSERT_EQ(mesh->GetNormals().size(), n * 3);
  for (size_t i = 0; i < n; ++i) {
    const float* v = &mesh->GetNormals()[3 * i];
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ImportMeshTest, testing::ValuesIn(kMeshCases),
                         [](const testing::TestParamInfo<MeshCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ImportersTest, MissingMeshFailsNamingTheFile) {
  const std::string path = (dir_ / "missing.obj").string();
  try {
    Importers::ImportMesh("Model", path);
    FAIL() << "no exception";
  } catch (const FileIOException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to import mesh \"" + path + "\": No such file or directory");
  }
}

// The vertex whose position is (x, y, z), by search: post-processing may reorder vertices.
static size_t VertexAt(const Mesh& mesh, float x, float y, float z) {
  const std::vector<float>& p = mesh.GetPositions();
  for (size_t i = 0; i + 2 < p.size(); i += 3)
    if (p[i] == x && p[i + 1] == y && p[i + 2] == z) return i / 3;
  ADD_FAILURE() << "no vertex at " << x << " " << y << " " << z;
  return 0;
}

TEST_F(ImportersTest, PointCloudBeforeTheTriangleIsSkipped) {
  auto mesh = Importers::ImportMesh("Model", Write("point.obj", kMeshCases[2].contents));
  for (float coordinate : mesh->GetPositions()) EXPECT_NE(coordinate, 5.0f);
}

TEST_F(ImportersTest, OnlyTheFirstOfTwoObjectsIsImportedInItsOwnCoordinates) {
  auto mesh = Importers::ImportMesh("Model", Write("two.obj", kMeshCases[3].contents));
  const std::vector<float>& p = mesh->GetPositions();
  for (size_t i = 2; i < p.size(); i += 3) EXPECT_EQ(p[i], 0.0f);
}

// A file of several meshes imports its first and says, once, how much of the file that leaves
// out; a file of one mesh says nothing. The editor's own meshes are imported so too.
TEST_F(ImportersTest, FilesOfSeveralMeshesLogOneWarningNamingWhatIsLeftOut) {
  // Many vertices for the digit groups: 400 separate triangles, then one more.
  std::string large = "o many\n";
  for (int t = 0; t < 400; ++t) {
    for (int v = 0; v < 3; ++v)
      large += "v " + std::to_string(t) + " " + std::to_string(v) + " " + std::to_string(v % 2) +
               "\n";
    large += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " +
             std::to_string(3 * t + 3) + "\n";
  }
  large += "o one\nv 0 0 9\nv 1 0 9\nv 0 1 9\nf 1201 1202 1203\n";
  struct Case {
    std::string path;
    std::size_t vertices;
    std::string warning;  // what follows the quoted path; empty: no warning
  };
  const std::string fixture = std::string(VORLA_TEST_DATA_DIR) + "/several-meshes.obj";
  const Case cases[] = {
      {fixture, 3, " holds 3 meshes; only the first, 3 of 10 vertices, is imported"},
      {Write("large.obj", large), 1200,
       " holds 2 meshes; only the first, 1,200 of 1,203 vertices, is imported"},
      {Write("one.obj", kMeshCases[4].contents), 8, ""},
  };
  std::vector<std::pair<std::string, Priority>> lines;
  Debug::Log.AttachListener("ImportersTest", [&lines](std::string text, Priority priority) {
    lines.emplace_back(std::move(text), priority);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (bool helper : {true, false}) {
      SCOPED_TRACE(helper ? "helper" : "in process");
      lines.clear();
      std::unique_ptr<Mesh> mesh = helper ? Importers::ImportMesh("Model", c.path)
                                          : Importers::ImportMeshInProcess("Model", c.path);
      EXPECT_EQ(mesh->GetPositions().size(), c.vertices * 3);
      if (c.warning.empty()) {
        EXPECT_TRUE(lines.empty()) << lines.front().first;
        continue;
      }
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].first, "\"" + c.path + "\"" + c.warning);
      EXPECT_EQ(lines[0].second, Priority::Warning);
    }
  }
  Debug::Log.DetachListener("ImportersTest");
}

TEST_F(ImportersTest, RgbaVertexColoursKeepRedGreenBlue) {
  auto mesh = Importers::ImportMesh("Model", Write("colours.ply", kPly));
  const std::vector<float>& c = mesh->GetColors();
  ASSERT_EQ(c.size(), 9u);
  const size_t red = VertexAt(*mesh, 0, 0, 0), green = VertexAt(*mesh, 1, 0, 0),
               blue = VertexAt(*mesh, 0, 1, 0);
  EXPECT_EQ(std::vector<float>(c.begin() + 3 * red, c.begin() + 3 * red + 3),
            (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(std::vector<float>(c.begin() + 3 * green, c.begin() + 3 * green + 3),
            (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(std::vector<float>(c.begin() + 3 * blue, c.begin() + 3 * blue + 3),
            (std::vector<float>{0, 0, 1}));
}

TEST_F(ImportersTest, TextureCoordinatesAreTheFirstTwoComponentsPerVertex) {
  auto mesh = Importers::ImportMesh("Model", Write("full.obj", kMeshCases[5].contents));
  const std::vector<float>& uv = mesh->GetUVs();
  const size_t corner = VertexAt(*mesh, 1, 1, 0);
  EXPECT_FLOAT_EQ(uv[2 * corner], 1.0f);
  EXPECT_FLOAT_EQ(uv[2 * corner + 1], 1.0f);
  const size_t origin = VertexAt(*mesh, 0, 0, 0);
  EXPECT_FLOAT_EQ(uv[2 * origin], 0.0f);
  EXPECT_FLOAT_EQ(uv[2 * origin + 1], 0.0f);
}

TEST(Assimp2VectorTest, AppendsTheRequestedComponentsInOrder) {
  const aiVector3D v[2] = {aiVector3D(1, 2, 3), aiVector3D(4, 5, 6)};
  const aiColor4D c[1] = {aiColor4D(0.1f, 0.2f, 0.3f, 0.4f)};
  std::vector<float> out = {9};
  assimp2vector(v, 2, out, 2);
  EXPECT_EQ(out, (std::vector<float>{9, 1, 2, 4, 5}));
  out.clear();
  assimp2vector(v, 2, out, 3);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  out.clear();
  assimp2vector(c, 1, out, 3);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  out.clear();
  assimp2vector(c, 1, out, 4);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

// --- Files that are hostile to the libraries, and paths that are no files ---

static std::string HostileFile(const char* name) {
  return std::string(VORLA_HOSTILE_DATA_DIR) + "/" + name;
}

static std::string ImportError(bool mesh, const std::string& path) {
  try {
    if (mesh)
      Importers::ImportMesh("Hostile", path);
    else
      Importers::ImportTexture("Hostile", path);
  } catch (const FileIOException& e) {
    return e.what();
  }
  return "no exception";
}

// Each file crashed, hung or exhausted the editor inside a library; now each is one clear
// error that names the file, and the program goes on.
TEST_F(ImportersTest, HostileFilesFailWithAClearError) {
  struct Case {
    const char* file;
    bool mesh;
    const char* reason;  // the start of what follows "\"path\": "
  };
  const Case cases[] = {
      // Two PLY files whose data end before their counts, refused as such; with their lines
      // made whole, the mesh library still crashes on them.
      {"ply-triangulate-abort.ply", true, "the file ends before the 6 element lines"},
      {"ply-postprocess-sigbus.ply", true, "the file ends before the 7 element lines"},
      {"ply-triangulate-abort-whole.ply", true,
       "the import helper crashed on this file (signal 6"},
      // Under AddressSanitizer the helper reports the fault and exits instead of dying of it.
      {"ply-postprocess-sigbus-whole.ply", true,
#if defined(__SANITIZE_ADDRESS__)
       "the import helper failed with exit status 1"
#else
       "the import helper crashed on this file (signal 7"
#endif
      },
      // PLY headers cut short, which the mesh library read for ever.
      {"ply-header-endless-loop.ply", true, "the PLY header does not end"},
      {"ply-16-byte-endless-loop.ply", true, "the PLY header does not end"},
      // A run-length TGA without width, one whose header is refused by its size before any
      // pixel is read, and one whose palette entries have no size a TGA reader knows.
      {"tga-17-bytes-2GB.tga", false, "not a recognised image format"},
      {"tga-segfault-in-decoder.tga", false,
       "32768 x 32768 pixels exceed the largest texture side of 16384"},
      {"tga-colour-map-200-bit.tga", false, "not a recognised image format"},
      // An HDR header whose pixels are missing, and a JPEG that libjpeg does not take for one.
      {"hdr-truncated-pixels.hdr", false, "damaged or incomplete HDR data"},
      {"jpeg-fill-byte-65535x5461.jpg", false, "not a recognised image format"},
      {"bmp-negative-width.bmp", false, "BMP header without a valid image size"},
      // Pixel rows that start past the end of the file: the reader would hand over
      // uninitialised memory as the picture (found under valgrind).
      {"bmp-pixels-past-the-end.bmp", false, "damaged or incomplete BMP data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = HostileFile(c.file);
    // The normal limits, so that a loaded machine never turns a crash into a time-out.
    ScopedImportLimits scoped(ImportHelper::Limits{});
    const std::string message = ImportError(c.mesh, path);
    const std::string head =
        std::string(c.mesh ? "Failed to import mesh \"" : "Failed to import image \"") + path +
        "\": " + c.reason;
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
  }
}

// UTF-16 text in the byte order given, with or without its byte-order mark.
static std::string Utf16(const std::string& ascii, bool big_endian, bool mark) {
  std::string out = mark ? (big_endian ? "\xfe\xff" : "\xff\xfe") : "";
  for (char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// A binary STL's 80-byte header and triangle count, and `body` after them.
static std::string BinaryStl(uint32_t count, const std::string& body) {
  return std::string(80, 'x') +
         std::string{char(count & 0xFF), char(count >> 8), char(count >> 16), char(count >> 24)} +
         body;
}

// A file the mesh library refuses says why: its known texts in the file's words (what is wrong
// with the file, and where), any other text as the library wrote it, after the file's name.
TEST_F(ImportersTest, FailedMeshImportsCarryTheReason) {
  const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const std::string stl = "solid x\nfacet normal 0 0 1\nouter loop\n";
  const std::string not_stl =
      "it is neither STL text (which begins with \"solid\") nor a binary STL ";
  struct Case {
    const char* file;
    std::string bytes;
    std::string reason;  // what follows "\"path\": "
  };
  const Case cases[] = {
      // Known texts: no triangle mesh, UTF-16 text, no STL storage, a number that does not parse.
      {"cloud.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n",
       "the file holds no triangle mesh, only points or lines"},
      {"utf16.obj", Utf16(obj, false, true),
       "the file is UTF-16 text; mesh files are read as ASCII or UTF-8 only"},
      {"utf16-big-endian.obj", Utf16(obj, true, false),
       "the file is UTF-16 text; mesh files are read as ASCII or UTF-8 only"},
      {"utf16.stl", Utf16(stl, false, true),
       "the file is UTF-16 text; mesh files are read as ASCII or UTF-8 only"},
      {"wrong-size.stl", BinaryStl(5, std::string(16, '\0')),
       not_stl + "of the size its triangle count gives (5 triangles: 334 bytes; the file has 100)"},
      {"huge-count.stl", BinaryStl(100000, std::string(50, '\0')),
       not_stl + "of the size its triangle count gives (100,000 triangles: 5,000,084 bytes; the "
                 "file has 134)"},
      {"short.stl", std::string(20, 'x'), not_stl + "(at least 84 bytes; the file has 20)"},
      // Cut in the middle of a vertex: the line ends where its last number is due.
      {"cut.stl", stl + "vertex 0 0\n", "a number is missing on line 4"},
      {"cut-crlf.stl", "solid x\r\nfacet normal 0 0 1\r\nouter loop\r\nvertex 0 0",
       "the file ends where a number is due (line 4)"},
      {"word.stl", stl + "vertex 0 zero 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n",
       "a number does not parse on line 4: \"zero\" is no number"},
      // The PLY reader shows the rest of the line.
      {"word.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
       "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
       "0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n",
       "a number does not parse on line 11: \"zero\" is no number"},
      // Unknown texts stay as the library wrote them.
      {"truncated.stl", stl + "vertex 0 0 0\n", "STL: Invalid number of vertices"},
      {"corrupt.ply", "ply\nformat garbage\nthis is not a mesh\nend_header\n",
       "Invalid .ply file: Unknown file format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.bytes);
    EXPECT_EQ(ImportError(true, path), "Failed to import mesh \"" + path + "\": " + c.reason);
  }
}

// PLY files cut short where the mesh library would read on past their end, for ever (a header
// without its end) or for as long as the counts say (text data with fewer lines than elements):
// each is refused at once with the reason, before any helper starts, whether the user imports it
// or a scene names it. Files whose header does end are left to the library.
TEST_F(ImportersTest, PlyFilesCutShortAreRefusedBeforeAnyHelperStarts) {
  const std::string no_end =
      "the PLY header does not end: the file ends without an \"end_header\" line";
  struct Case {
    std::string path;
    std::string reason;  // what follows "\"path\": "; empty: the library reads the file
  };
  const std::string cut = std::string(VORLA_TEST_DATA_DIR) + "/cut/";
  // The library wants the format on the header's second line.
  const std::string format = "ply\nformat ascii 1.0\n";
  const std::string header = format + "element vertex 3\nproperty float x\n"
                             "property float y\nproperty float z\nelement face 1\n"
                             "property list uchar int vertex_indices\n";
  const std::string data = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  // Comment lines past the first piece the check reads (1 MiB), one of them 10,000 characters.
  std::string comments;
  while (comments.size() < (std::size_t{3} << 19))
    comments += "comment a header longer than the first piece of the file ......\n";
  comments += "comment " + std::string(10000, '.') + "\n";
  const std::string tail = header.substr(format.size()) + "end_header\r";
  const std::string crlf_end =
      "ply\r\nformat ascii 1.0\r\ncomment " +
      std::string((std::size_t{1} << 20) - 32 - tail.size(), '.') + "\n" + tail;
  ASSERT_EQ(crlf_end.size(), std::size_t{1} << 20);
  const Case cases[] = {
      {HostileFile("ply-16-byte-endless-loop.ply"), no_end},
      {HostileFile("ply-header-endless-loop.ply"), no_end},
      // The library takes the magic in any case.
      {HostileFile("ply-mixed-case-magic-no-end-header.ply"), no_end},
      {cut + "ply-end-header-in-capitals.ply", no_end},
      // Read as PLY by its content, the name being no other reader's.
      {cut + "ply-capitals-16-byte.txt", no_end},
      {Write("mixed-case.txt", "pLY\nformat ascii"), no_end},
      {Write("magic-only.ply", "ply"), no_end},
      {Write("long-header.ply", format + comments + header.substr(format.size())), no_end},
      // A header that ends, however long it is, is left to the library (which takes longer than
      // the helper's limit to read a header of a megabyte).
      {cut + "ply-header-past-64-kib.ply", ""},
      {Write("long-line.ply", format + "comment " + std::string(10000, '.') + "\n" +
                                  header.substr(format.size()) + "end_header\n" + data),
       ""},
      // The line break after "end_header" split between two pieces ("\r" | "\n") is one break:
      // the data that follow are two lines, not three.
      {Write("crlf-between-pieces.ply", crlf_end + "\n0 0 0\n1 0 0\n"),
       "the file ends before the 4 element lines that its PLY header announces"},
      {Write("word-run-on.ply", header + "end_headerx\n" + data), no_end},
      {cut + "ply-vertex-count-past-the-data.ply",
       "the file ends before the 100000001 element lines that its PLY header announces"},
      // A count the reader takes from the digits it begins with (found by fuzzing).
      {cut + "ply-vertex-count-run-on.ply",
       "the file ends before the 100000001 element lines that its PLY header announces"},
      // Cut inside its face list, with the magic in capitals or mixed case too.
      {Write("truncated.ply", header + "end_header\n0 0 0\n1 0 0\n"),
       "the file ends before the 4 element lines that its PLY header announces"},
      {Write("truncated-capitals.ply", "PLY" + header.substr(3) + "end_header\n0 0 0\n1 0 0\n"),
       "the file ends before the 4 element lines that its PLY header announces"},
      {Write("truncated-mixed-case.ply",
             "Ply" + header.substr(3) + "end_header\n0 0 0\n1 0 0\n"),
       "the file ends before the 4 element lines that its PLY header announces"},
      // Ends the reader takes: blanks around the word, a carriage return, no last line break.
      {Write("blanks.ply", header + " \tend_header \t\r\n" + data), ""},
      {Write("last-line.ply", header + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const HelperRuns helpers;
    const std::string message = ImportError(true, c.path);
    if (c.reason.empty()) {
      EXPECT_EQ(message, "no exception");
      EXPECT_EQ(helpers.count(), 1);
      continue;
    }
    EXPECT_EQ(message, "Failed to import mesh \"" + c.path + "\": " + c.reason);
    EXPECT_EQ(helpers.count(), 0);
  }
  // A file of another reader's name that begins so is that reader's.
  const std::string obj = Write("ply.obj", "ply\nformat ascii");
  EXPECT_EQ(ImportError(true, obj), "Failed to import mesh \"" + obj + "\": OBJ: Invalid face index.");
}

// A FIFO without a writer, a directory and an endless device, named as an image or a mesh:
// each fails at once, before any library or helper process sees the path.
TEST_F(ImportersTest, PathsThatAreNoRegularFilesFailAtOnce) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = (dir_ / "folder").string();
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {fifo, "Not a regular file"},
      {directory, "Is a directory"},
      {"/dev/zero", "Not a regular file"},
  };
  for (bool mesh : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path + (mesh ? " as a mesh" : " as an image"));
      const HelperRuns runs;
      EXPECT_EQ(ImportError(mesh, c.path),
                std::string(mesh ? "Failed to import mesh \"" : "Failed to import image \"") +
                    c.path + "\": " + c.reason);
      EXPECT_EQ(runs.count(), 0) << "a helper was started for it";
    }
  }
}

// A PNG of signature, IHDR and an empty IDAT: the reader gives the declared size, and the
// decoder would only then find that no pixels follow.
static std::string PngHeader(uint32_t width, uint32_t height) {
  const std::string ihdr = BigEndian32(width) + BigEndian32(height) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", "") +
         Chunk("IEND", "");
}

TEST_F(ImportersTest, ImagesOverTheTextureLimitsAreRefusedFromTheirHeader) {
  const unsigned previous = Importers::GetMaxTextureSize();
  struct Case {
    const char* file;
    uint32_t width;
    uint32_t height;
    unsigned largest;
    const char* reason;
  };
  const Case cases[] = {
      {"wide.png", 16385, 1, 16384, "16385 x 1 pixels exceed the largest texture side of 16384"},
      {"tall.png", 1, 4097, 4096, "1 x 4097 pixels exceed the largest texture side of 4096"},
      {"many.png", 8193, 8193, 16384, "8193 x 8193 pixels exceed the limit of 67108864 pixels"},
      {"huge.png", 0x7FFFFFFF, 0x7FFFFFFF, 16384, "PNG header without a valid image size"},
      {"empty.png", 0, 5, 16384, "PNG header without a valid image size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Importers::SetMaxTextureSize(c.largest);
    const std::string path = Write(c.file, PngHeader(c.width, c.height));
    EXPECT_EQ(ImportError(false, path), "Failed to import image \"" + path + "\": " + c.reason);
  }
  // At the limit the header passes, and the decoder has its say: the pixels are missing.
  Importers::SetMaxTextureSize(64);
  const std::string at_limit = Write("at_limit.png", PngHeader(64, 64));
  const std::string message = ImportError(false, at_limit);
  EXPECT_EQ(message.find("exceed"), std::string::npos) << message;
  EXPECT_NE(message.find("damaged or incomplete PNG data"), std::string::npos) << message;
  Importers::SetMaxTextureSize(previous);
}

// The header reader must agree with the decoder on real files of every common format.
TEST_F(ImportersTest, HeaderSizeMatchesTheDecoderForCommonFormats) {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (const char* format : {"PNG", "JPG", "BMP"}) {
    SCOPED_TRACE(format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, format));
    const std::string path = Write(std::string("image.") + format, bytes.toStdString());
    std::unique_ptr<Texture> texture = Importers::ImportTexture("Image", path);
    EXPECT_EQ(texture->GetWidth(), 5u);
    EXPECT_EQ(texture->GetHeight(), 3u);
  }
}

// An import that needs more memory than the helper may take ends as an import error; the same
// file imports within the normal limits.
TEST_F(ImportersTest, MemoryLimitEndsAnImportThatNeedsMore) {
  constexpr int kSide = 160;  // about 50,000 triangles
  std::string obj;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x)
      obj += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\n";
  for (int z = 0; z + 1 < kSide; ++z)
    for (int x = 0; x + 1 < kSide; ++x) {
      const int a = z * kSide + x + 1, b = a + 1, c = a + kSide, d = c + 1;
      obj += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b) +
             "\nf " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) +
             "\n";
    }
  const std::string path = Write("field.obj", obj);
  const MeshImportProcess::Limits previous = MeshImportProcess::GetLimits();
  MeshImportProcess::Limits tight = previous;
  tight.memory_bytes = 48u << 20;
  MeshImportProcess::SetLimits(tight);
  const std::string message = ImportError(true, path);
  MeshImportProcess::SetLimits(previous);
  // Under AddressSanitizer the cap is the sanitizer's resident limit, which ends the helper
  // like any fault it reports.
  const std::string head = "Failed to import mesh \"" + path + "\": " +
#if defined(__SANITIZE_ADDRESS__)
                           "the import helper failed with exit status 1";
#else
                           "the import ran out of memory";
#endif
  EXPECT_EQ(message, head);
  EXPECT_EQ(Importers::ImportMesh("Field", path)->GetTriangles().size(),
            3u * 2 * (kSide - 1) * (kSide - 1));
}
