// Writes the seed corpora of the fuzz targets: scene files saved by the engine, the project's
// own meshes and profile trimmed to a few elements, tiny images in every format the image
// reader takes, the project's shader stages and the mesh and image helpers' answers. Run from
// the build's bin folder (where "assets" is):
//   make_fuzz_seeds <source>/fuzz/corpus <source>/assets

#include "fuzz_support.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/image_decoder.h"
#include "resource/image_wire.h"
#include "resource/material.h"
#include "resource/mesh_arrays.h"
#include "scene/components/light.h"
#include "scene/components/point_light.h"
#include "scene/components/surface_of_revolution.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/scene_manager.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Qt keeps some of its one-time allocations to the end of the process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

std::string corpus;
std::string assets_dir;
int failures = 0;

std::string Folder(const std::string& target) {
  const std::string folder = corpus + "/" + target;
  ::mkdir(corpus.c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string path = Folder(target) + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    ++failures;
  }
  return text.str();
}

// --- Scene files ------------------------------------------------------------------------------

void SaveSeed(SceneManager& manager, Scene& scene, const std::string& name) {
  manager.SaveScene(scene.GetName(), Folder("scene_file_fuzz") + "/" + name, scene);
}

CurveSampler* Curve(fuzz::EvaluatedCurveFactory& curves, CurveType type, bool wrap,
                    const std::vector<float>& t, const std::vector<float>& y) {
  CurveSampler* curve = curves.CreateCurveSampler();
  curve->SetCurveType(type);
  curve->SetWrap(wrap);
  curve->SetKeyframes(t, y);
  return curve;
}

void SceneSeeds() {
  fuzz::FakeShaderFactory shaders;
  fuzz::EvaluatedCurveFactory curves;
  SceneManager manager(shaders, curves);

  SaveSeed(manager, *manager.NewScene("Empty"), "empty.yaml");

  // One object of every kind, some nested, with hidden and locked properties.
  Scene* shapes = manager.NewScene("Shapes");
  shapes->SetAnimationLength(10);
  shapes->SetFPS(24);
  AssetManager& assets = shapes->GetAssetManager();
  Material* material = assets.CreateMaterial("Seed Material", false);
  material->GetShaderProperty()->Set(assets.GetShaderProgram("Blinn-Phong Shader"));
  SetChildValue(material->GetInputs(), "Shininess", 8.0f);
  SetChildValue(material->GetInputs(), "DiffuseColor", glm::vec3(0.2f, 0.4f, 0.6f));
  SetChildValue(material->GetInputs(), "Count", 3);
  SetChildValue(material->GetInputs(), "Enabled", true);
  SceneObject* teapot = shapes->CreateMesh("Teapot", "Teapot");
  teapot->GetTransform()->translation_.Set(glm::vec3(1.0f, 2.0f, -3.0f));
  teapot->GetTransform()->rotation_.SetLocked(true);
  SceneObject* plane = shapes->CreatePlane("Floor");
  plane->SetParent(*teapot);
  plane->SetHidden(true);
  shapes->CreateSphere("Ball")->SetParent(*plane);
  shapes->CreateCylinder("Can");
  shapes->CreateCone("Cone")->SetEnabled(false);
  shapes->CreateRing("Ring");
  SceneObject* vase = shapes->CreateSurfaceOfRevolution("Vase");
  vase->GetComponent<SurfaceOfRevolution>(ComponentType::Geometry)
      ->curve_.Set("assets/vase.apts");
  shapes->CreateParticleSystem("Sparks");
  shapes->CreatePointLight("Lamp");
  shapes->CreateDirectionalLight("Sun");
  shapes->CreateCamera("Camera");
  shapes->CreateSphereCollider("Bumper");
  shapes->CreatePlaneCollider("Wall");
  SaveSeed(manager, *shapes, "shapes.yaml");

  // Keyframe curves of every interpolation on a vector, a colour and a real.
  Scene* animated = manager.NewScene("Animated");
  animated->SetAnimationLength(4);
  animated->SetFPS(30);
  SceneObject* lamp = animated->CreatePointLight("Lamp");
  Transform* transform = lamp->GetTransform();
  transform->translation_.GetPropertyX()->curve_ =
      Curve(curves, CurveType::Linear, false, {0, 1, 2}, {0, 4, 0});
  transform->translation_.GetPropertyY()->curve_ =
      Curve(curves, CurveType::Bezier, false, {0, 0.5f, 1, 1.5f}, {1, 2, -1, 0});
  transform->scale_.GetPropertyZ()->curve_ =
      Curve(curves, CurveType::BSpline, true, {0, 1, 2, 3, 4}, {1, 2, 1, 2, 1});
  transform->rotation_.GetPropertyY()->SetHidden(true);
  auto* light = lamp->GetComponent<PointLight>(ComponentType::Light);
  light->diffuse_.Set(glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
  for (const char* channel : {"R", "A"}) {
    auto* part = dynamic_cast<DoubleProperty*>(light->diffuse_.GetProperty(channel));
    if (part != nullptr)
      part->curve_ = Curve(curves, CurveType::CatmullRom, false, {0, 2, 4}, {0, 1, 0});
  }
  SaveSeed(manager, *animated, "animated.yaml");

  // Records shared by aliases, as a hand-written file may share them, with assets the target's
  // working folder holds.
  Write("scene_file_fuzz", "aliases.yaml",
        "Name: Aliases\n"
        "Animation Length: 4\n"
        "Animation FPS: 24\n"
        "Assets:\n"
        "  Textures: {Checkers: assets/checkers.png}\n"
        "  Meshes: {Spikey: assets/spikey.obj}\n"
        "  Materials: {}\n"
        "  ShaderPrograms: {}\n"
        "Shared: &curve {Interpolation: CatmullRom, Wrap: true, Frames: [0, 1, 2, 0, 4, 1]}\n"
        "Parts: &parts {Unknown: {}, Transform: {Translation: {Value: [1, 2, 3], Curves: {X: "
        "*curve, Y: *curve}}, Scale: &one {Value: [1, 1, 1]}}, Geometry: {Mesh: {Value: "
        "Spikey}}, MeshRenderer: {}}\n"
        "Hierarchy:\n"
        "  a: &object {Components: *parts}\n"
        "  b: {Components: *parts, Children: {c: *object, d: *object}}\n"
        "  e: {Components: {Sphere: {Subdivisions: {Value: 3}, Roundness: {Value: 0.5}}, "
        "Transform: {Scale: *one}}}\n");

  // A long flow list under a key the reader ignores, and a long keyframe list.
  std::string zeros;
  std::string frames;
  for (int i = 0; i < 400; ++i) {
    zeros += i > 0 ? ",0" : "0";
    frames += (i > 0 ? ", " : "") + std::to_string(i) + ", " + std::to_string(i % 7);
  }
  Write("scene_file_fuzz", "long-list.yaml",
        "Name: Long List\n"
        "Animation Length: 60\n"
        "Animation FPS: 60\n"
        "Ignored: [" + zeros + "]\n"
        "Hierarchy:\n"
        "  o: {Components: {Transform: {Rotation: {Value: [0, 0, 0], Curves: {Z: {Frames: [" +
            frames + "]}}}}}}\n");
}

// --- Meshes -----------------------------------------------------------------------------------

struct Triangles {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<unsigned> indices;  // three per triangle
};

// The first `count` vertices of an OBJ file with every face that uses only them.
std::string TrimObj(const std::string& text, unsigned count, Triangles* kept) {
  std::istringstream in(text);
  std::string out;
  std::string line;
  std::map<std::string, unsigned> seen;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "v" || word == "vt" || word == "vn") {
      if (seen[word]++ >= count) continue;
      if (word == "v" && kept != nullptr) {
        glm::vec3 p;
        words >> p.x >> p.y >> p.z;
        kept->positions.push_back(p);
      }
    } else if (word == "f") {
      std::vector<unsigned> face;
      std::string corner;
      bool inside = true;
      while (words >> corner) {
        const unsigned index = static_cast<unsigned>(std::stoul(corner));
        inside = inside && index >= 1 && index <= count;
        face.push_back(index - 1);
      }
      if (!inside) continue;
      if (kept != nullptr && face.size() == 3)
        kept->indices.insert(kept->indices.end(), face.begin(), face.end());
    }
    out += line + "\n";
  }
  return out;
}

// A binary little-endian PLY of the first `faces` faces of a mesh in the layout of the
// project's PLY files (float x y z nx ny nz, uchar-counted int index lists), their vertices
// renumbered.
std::string TrimPly(const std::string& bytes, unsigned faces) {
  const std::string end = "end_header\n";
  const std::size_t body = bytes.find(end);
  if (body == std::string::npos) {
    ++failures;
    return {};
  }
  std::string header = bytes.substr(0, body);
  unsigned vertex_count = 0;
  std::sscanf(header.c_str() + header.find("element vertex"), "element vertex %u", &vertex_count);
  const char* vertices = bytes.data() + body + end.size();
  const char* face = vertices + static_cast<std::size_t>(vertex_count) * 24;
  std::map<int32_t, int32_t> renumbered;
  std::string vertex_out;
  std::string face_out;
  for (unsigned f = 0; f < faces; ++f) {
    const unsigned char corners = static_cast<unsigned char>(*face);
    face_out += static_cast<char>(corners);
    for (unsigned c = 0; c < corners; ++c) {
      int32_t index;
      std::memcpy(&index, face + 1 + 4 * c, 4);
      auto it = renumbered.find(index);
      if (it == renumbered.end()) {
        it = renumbered.emplace(index, static_cast<int32_t>(renumbered.size())).first;
        vertex_out.append(vertices + static_cast<std::size_t>(index) * 24, 24);
      }
      face_out.append(reinterpret_cast<const char*>(&it->second), 4);
    }
    face += 1 + 4 * corners;
  }
  auto replace = [&header](const std::string& element, std::size_t count) {
    const std::size_t at = header.find(element);
    const std::size_t line_end = header.find('\n', at);
    header.replace(at, line_end - at, element + " " + std::to_string(count));
  };
  replace("element vertex", renumbered.size());
  replace("element face", faces);
  return header + end + vertex_out + face_out;
}

std::string AsciiPly(const Triangles& mesh) {
  std::ostringstream out;
  out << "ply\nformat ascii 1.0\ncomment trimmed from the project's teapot\n"
      << "element vertex " << mesh.positions.size()
      << "\nproperty float x\nproperty float y\nproperty float z\n"
      << "property uchar red\nproperty uchar green\nproperty uchar blue\n"
      << "element face " << mesh.indices.size() / 3
      << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3& p = mesh.positions[i];
    out << p.x << " " << p.y << " " << p.z << " " << (i * 40) % 256 << " 128 " << 255 - i % 256
        << "\n";
  }
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
    out << "3 " << mesh.indices[i] << " " << mesh.indices[i + 1] << " " << mesh.indices[i + 2]
        << "\n";
  return out.str();
}

std::string AsciiStl(const Triangles& mesh) {
  std::ostringstream out;
  out << "solid teapot\n";
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    out << "facet normal 0 1 0\n outer loop\n";
    for (int c = 0; c < 3; ++c) {
      const glm::vec3& p = mesh.positions[mesh.indices[i + c]];
      out << "  vertex " << p.x << " " << p.y << " " << p.z << "\n";
    }
    out << " endloop\nendfacet\n";
  }
  out << "endsolid teapot\n";
  return out.str();
}

std::string BinaryStl(const Triangles& mesh) {
  std::string out(80, '\0');
  out.replace(0, 19, "binary teapot piece");
  const uint32_t count = static_cast<uint32_t>(mesh.indices.size() / 3);
  out.append(reinterpret_cast<const char*>(&count), 4);
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const float normal[3] = {0.0f, 1.0f, 0.0f};
    out.append(reinterpret_cast<const char*>(normal), 12);
    for (int c = 0; c < 3; ++c)
      out.append(reinterpret_cast<const char*>(&mesh.positions[mesh.indices[i + c]]), 12);
    out.append(2, '\0');
  }
  return out;
}

void MeshSeeds() {
  Triangles teapot;
  Write("mesh_import_fuzz", "teapot-piece.obj",
        TrimObj(ReadFile(assets_dir + "/teapot.obj"), 30, &teapot));
  Write("mesh_import_fuzz", "spikey-piece.obj",
        TrimObj(ReadFile(assets_dir + "/spikey.obj"), 45, nullptr));
  Write("mesh_import_fuzz", "dragon-piece.ply", TrimPly(ReadFile(assets_dir + "/dragon.ply"), 6));
  Write("mesh_import_fuzz", "buddha-piece.ply", TrimPly(ReadFile(assets_dir + "/buddha.ply"), 4));
  Write("mesh_import_fuzz", "teapot-piece-ascii.ply", AsciiPly(teapot));
  Write("mesh_import_fuzz", "teapot-piece-ascii.stl", AsciiStl(teapot));
  Write("mesh_import_fuzz", "teapot-piece-binary.stl", BinaryStl(teapot));
  // A quad and a line, which the import triangulates and sorts out.
  Write("mesh_import_fuzz", "quad-and-line.obj",
        "o quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "f 1/1 2/2 3/3 4/4\nl 1 3\n");
  if (teapot.indices.empty()) ++failures;

  // The helper's answers: the trimmed teapot with and without its optional arrays, and an
  // import error.
  MeshArrays arrays;
  for (const glm::vec3& p : teapot.positions)
    arrays.positions.insert(arrays.positions.end(), {p.x, p.y, p.z});
  arrays.triangles.assign(teapot.indices.begin(), teapot.indices.end());
  Write("mesh_wire_fuzz", "teapot-piece.vmsh", MeshWire::EncodeMesh(arrays));
  for (std::size_t i = 0; i < teapot.positions.size(); ++i) {
    arrays.colors.insert(arrays.colors.end(), {1.0f, 0.5f, 0.25f});
    arrays.uvs.insert(arrays.uvs.end(), {0.5f, 0.25f});
    arrays.normals.insert(arrays.normals.end(), {0.0f, 1.0f, 0.0f});
  }
  Write("mesh_wire_fuzz", "teapot-piece-all-arrays.vmsh", MeshWire::EncodeMesh(arrays));
  Write("mesh_wire_fuzz", "error.vmsh", MeshWire::EncodeError("Invalid mesh \"mesh.ply\""));
}

// --- Images -----------------------------------------------------------------------------------

// A TGA header: no image id, no colour map, `type` 2 (true colour), 3 (grey) or 10 (RLE true
// colour); rows bottom first.
std::string TgaHeader(int type, int width, int height, int bits) {
  std::string header(18, '\0');
  header[2] = static_cast<char>(type);
  header[12] = static_cast<char>(width & 0xff);
  header[13] = static_cast<char>(width >> 8);
  header[14] = static_cast<char>(height & 0xff);
  header[15] = static_cast<char>(height >> 8);
  header[16] = static_cast<char>(bits);
  header[17] = bits == 32 ? 8 : 0;  // alpha bits
  return header;
}

void ImageSeeds() {
  // The project's checker texture scaled down, written in each format Qt writes.
  QImage checkers(QString::fromStdString(assets_dir + "/checkers.png"));
  if (checkers.isNull()) {
    std::fprintf(stderr, "cannot read checkers.png\n");
    ++failures;
    return;
  }
  const QImage small = checkers.scaled(4, 4);
  const std::string folder = Folder("image_import_fuzz");
  const std::pair<const char*, const char*> formats[] = {
      {"checkers.png", "PNG"}, {"checkers.bmp", "BMP"}, {"checkers.jpg", "JPG"}};
  for (const auto& format : formats) {
    if (!small.save(QString::fromStdString(folder + "/" + format.first), format.second)) {
      std::fprintf(stderr, "cannot write %s\n", format.first);
      ++failures;
    }
  }
  small.convertToFormat(QImage::Format_Grayscale8)
      .save(QString::fromStdString(folder + "/checkers-grey.png"), "PNG");
  small.convertToFormat(QImage::Format_ARGB32)
      .save(QString::fromStdString(folder + "/checkers-alpha.png"), "PNG");

  // TGA, which Qt does not write: 3 x 2 pixels uncompressed BGRA, grey, and RLE BGR.
  std::string bgra = TgaHeader(2, 3, 2, 32);
  for (int i = 0; i < 6; ++i)
    bgra += std::string{char(40 * i), char(255 - 40 * i), char(90), char(200)};
  Write("image_import_fuzz", "tiny-bgra.tga", bgra);
  Write("image_import_fuzz", "tiny-grey.tga", TgaHeader(3, 3, 2, 8) + "\x10\x40\x80\xa0\xc0\xff");
  // One run packet of 4 pixels and one raw packet of 2.
  Write("image_import_fuzz", "tiny-rle.tga",
        TgaHeader(10, 3, 2, 24) + std::string("\x83\x20\x40\x60", 4) +
            std::string("\x01\xff\x00\x00\x00\xff\x00", 7));
  // Run-length colour-mapped, a map of three 16-bit entries, stored from the top right.
  std::string mapped = TgaHeader(9, 3, 2, 8);
  mapped[1] = 1;   // a colour map
  mapped[5] = 3;   // of three entries
  mapped[7] = 16;  // of 16 bits
  mapped[17] = 0x30;
  Write("image_import_fuzz", "tiny-rle-mapped-16.tga",
        mapped + std::string("\x00\xfc\xe0\x83\x1f\x80", 6) +
            std::string("\x82\x01\x02\x00\x01\x02", 6));

  // BMP of 16 bits a pixel, bit fields 5-6-5 after a 40-byte header: 2 x 2 pixels, rows of 4
  // bytes.
  const auto little32 = [](std::uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  const std::string pixels("\x00\xf8\xe0\x07\x1f\x00\xff\xff", 8);
  const std::string info = little32(40) + little32(2) + little32(2) +
                           std::string("\x01\x00\x10\x00", 4) + little32(3) + little32(8) +
                           little32(2835) + little32(2835) + little32(0) + little32(0) +
                           little32(0xF800) + little32(0x07E0) + little32(0x001F);
  const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
  Write("image_import_fuzz", "tiny-565.bmp",
        "BM" + little32(offset + 8) + little32(0) + little32(offset) + info + pixels);

  // Radiance HDR, 8 x 1 in the run-length form: each channel a literal of 4 and a run of 4.
  std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n";
  hdr += std::string("\x02\x02\x00\x08", 4);
  for (int channel = 0; channel < 4; ++channel)
    hdr += std::string("\x04\x10\x40\x80\xff\x84", 6) + char(channel == 3 ? 0x81 : 0x80);
  Write("image_import_fuzz", "tiny-rle.hdr", hdr);
}

// The image helper's answers: an image, one with the warning of a file that ended early, an
// import error, and a batch's three answers in a row.
void ImageWireSeeds() {
  ImageDecoder::Image image;
  image.width = 3;
  image.height = 2;
  image.pixels = QImage(3, 2, QImage::Format_RGBA8888);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      image.pixels.setPixelColor(x, y, QColor(40 * x, 90 * y, 200, 255));
  const std::string plain = ImageWire::EncodeImage(image);
  const std::string warned =
      ImageWire::EncodeWarning("Image \"a.gif\" is incomplete") + ImageWire::EncodeImage(image);
  const std::string error =
      ImageWire::EncodeError("Failed to import image \"a.dds\": not a recognised image format");
  Write("image_wire_fuzz", "image.vimg", plain);
  Write("image_wire_fuzz", "warned-image.vimg", warned);
  Write("image_wire_fuzz", "error.vimg", error);
  Write("image_wire_fuzz", "batch-of-three.vimg", plain + error + warned);
}

// --- Profiles ---------------------------------------------------------------------------------

void ProfileSeeds() {
  const std::string vase = ReadFile(assets_dir + "/vase.apts");
  Write("profile_file_fuzz", "vase.apts", vase);
  // The first points of each of the vase's polylines.
  std::istringstream in(vase);
  std::string line;
  std::string trimmed;
  int points = 0;
  while (std::getline(in, line)) {
    if (line == "-") {
      trimmed += "-\n";
      points = 0;
    } else if (points++ < 4) {
      trimmed += line + "\n";
    }
  }
  Write("profile_file_fuzz", "vase-few-points.apts", trimmed);
  Write("profile_file_fuzz", "plain-numbers.apts", "0.5\n0.25 -0.25\n-\n0x1p-2 1e-3\n");
}

// --- Shader stages ----------------------------------------------------------------------------

void ShaderSeeds() {
  for (const char* name : {"default.vert", "default.frag", "normals.geom", "texture.frag"})
    Write("shader_file_fuzz", name, ReadFile(assets_dir + "/" + name));
  // The last line without its line break, and a carriage return before each break.
  Write("shader_file_fuzz", "crlf-unterminated.frag",
        "#version 400\r\nout vec4 c;\r\nvoid main() { c = vec4(1.0); }");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> <assets folder>\n", argv[0]);
    return 2;
  }
  QCoreApplication application(argc, argv);
  corpus = argv[1];
  assets_dir = argv[2];
  SceneSeeds();
  MeshSeeds();
  ImageSeeds();
  ImageWireSeeds();
  ProfileSeeds();
  ShaderSeeds();
  return failures == 0 ? 0 : 1;
}
