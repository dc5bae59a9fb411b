/*
 * Stores an editor-made mesh in the scene file as a map of base64 arrays and reads it back into a
 * Mesh. Write refuses any non-finite float, turns each array's 32-bit words into little-endian
 * bytes with ToBytes, and emits them as YAML binary. Read decodes each array with ReadWords and
 * FromBytes and checks it against the "Vertices" count. It checks every index against that count
 * too, and calls the mesh's setters only after every check has passed, so a refused record leaves
 * the mesh as it was. Read calls ReadType first for its checks of the map and the type.
 */
#include "scene/scenemanager/mesh_record.h"

#include "scene/scenemanager/scene_emitter.h"
#include "resource/mesh.h"
#include "scene/scenemanager/yaml_entry.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_number.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The memcpy calls between float and uint32_t vectors depend on the two having the same size, so
// the bits move unchanged.
static_assert(sizeof(float) == 4, "mesh data is stored as 32-bit floats");

// The bytes of 32-bit values in little-endian order, whatever the machine's order.
std::vector<unsigned char> ToBytes(const uint32_t* values, std::size_t count) {
  // Four bytes per value, lowest first: 1.0f, whose bits are 0x3F800000, gives the bytes 00 00 80
  // 3F.
  std::vector<unsigned char> bytes(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t v = values[i];
    bytes[4 * i] = static_cast<unsigned char>(v & 0xFFu);
    bytes[4 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xFFu);
    bytes[4 * i + 2] = static_cast<unsigned char>((v >> 16) & 0xFFu);
    bytes[4 * i + 3] = static_cast<unsigned char>((v >> 24) & 0xFFu);
  }
  return bytes;
}

std::vector<uint32_t> FromBytes(const std::vector<unsigned char>& bytes) {
  // A trailing partial word would be dropped, but ReadWords throws on such a length before it
  // calls this.
  std::vector<uint32_t> values(bytes.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
                static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
  }
  return values;
}

void WriteFloats(SceneEmitter& out, const char* key, const std::vector<float>& values,
                 const Mesh& mesh) {
  // An empty array writes no key at all, and ReadWords gives back an empty vector for a missing
  // key.
  if (values.empty()) return;
  // The reader refuses such a number; the save fails with the mesh named.
  for (float v : values) {
    if (std::isfinite(v)) continue;
    throw std::runtime_error("The scene file cannot hold the data of the mesh \"" +
                             YamlEscapes::Shown(mesh.GetName()) + "\": \"" + key +
                             "\" holds a number that is not finite");
  }
  // Copying the bytes into words, rather than converting the values, writes each float bit for
  // bit, so it reads back exactly.
  std::vector<uint32_t> bits(values.size());
  std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
  const std::vector<unsigned char> bytes = ToBytes(bits.data(), bits.size());
  out << YAML::Key << key << YAML::Value << YAML::Binary(bytes.data(), bytes.size());
}

void WriteIndices(SceneEmitter& out, const char* key, const std::vector<uint32_t>& values) {
  if (values.empty()) return;
  const std::vector<unsigned char> bytes = ToBytes(values.data(), values.size());
  out << YAML::Key << key << YAML::Value << YAML::Binary(bytes.data(), bytes.size());
}

// The 32-bit words of one array entry; empty when the record has none.
std::vector<uint32_t> ReadWords(const YamlNode& record, const char* key) {
  // A missing or null entry reads as empty. Each caller decides whether empty is allowed: Read
  // requires positions, and the other arrays are optional.
  const std::optional<YamlNode> node = YamlEntry::Find(record, key);
  if (!node || node->IsNull()) return {};
  if (!node->IsScalar()) throw std::runtime_error(std::string("\"") + key + "\" is not binary data");
  const std::string text(node->Scalar());
  const std::vector<unsigned char> bytes = YAML::DecodeBase64(text);
  // The check takes an empty result from non-empty text as a decoding failure.
  if (bytes.empty() && !text.empty()) {
    throw std::runtime_error(std::string("\"") + key + "\" is not base64 data");
  }
  if (bytes.size() % 4 != 0) {
    throw std::runtime_error(std::string("\"") + key + "\" does not hold whole 32-bit values");
  }
  return FromBytes(bytes);
}

std::vector<float> ReadFloats(const YamlNode& record, const char* key,
                              std::size_t per_vertex, std::size_t vertices) {
  const std::vector<uint32_t> words = ReadWords(record, key);
  // An empty array is allowed because it was left out. Otherwise the length must match exactly: 4
  // vertices at 3 per vertex need 12 words, so 11 throws.
  if (!words.empty() && words.size() != per_vertex * vertices) {
    throw std::runtime_error(std::string("\"") + key + "\" holds " +
                             std::to_string(words.size()) + " numbers, not " +
                             std::to_string(per_vertex) + " for each of " +
                             std::to_string(vertices) + " vertices");
  }
  std::vector<float> values(words.size());
  // The copy is skipped for an empty vector, whose data() may be null.
  if (!words.empty()) std::memcpy(values.data(), words.data(), words.size() * sizeof(float));
  // Finiteness is checked after the words become floats, mirroring the refusal in WriteFloats.
  for (float v : values) {
    if (!std::isfinite(v)) {
      throw std::runtime_error(std::string("\"") + key + "\" holds a number that is not finite");
    }
  }
  return values;
}

}  // namespace

namespace MeshRecord {

void Write(SceneEmitter& out, const Mesh& mesh) {
  out << YAML::BeginMap;
  out << YAML::Key << "Type" << YAML::Value << static_cast<int>(mesh.GetMeshType());
  out << YAML::Key << "Vertices" << YAML::Value
      << static_cast<unsigned long long>(mesh.GetPositions().size() / 3);
  WriteFloats(out, "Positions", mesh.GetPositions(), mesh);
  WriteFloats(out, "Normals", mesh.GetNormals(), mesh);
  WriteFloats(out, "Colors", mesh.GetColors(), mesh);
  WriteFloats(out, "UVs", mesh.GetUVs(), mesh);
  // Indices are written as raw words, with no finiteness check needed.
  WriteIndices(out, "Triangles", mesh.GetTriangles());
  out << YAML::EndMap;
}

int ReadType(const YamlNode& record) {
  if (!record.IsMap()) throw std::runtime_error("the record is not a map");
  const std::optional<YamlNode> type = YamlEntry::Find(record, "Type");
  // A missing "Type" means Triangles; only Triangles and Lines are accepted.
  const int value = type ? YamlNumber::Read<int>(*type) : static_cast<int>(MeshType::Triangles);
  if (value != static_cast<int>(MeshType::Triangles) && value != static_cast<int>(MeshType::Lines)) {
    throw std::runtime_error("\"Type\" " + std::to_string(value) + " is no mesh type");
  }
  return value;
}

void Read(const YamlNode& record, Mesh& mesh) {
  // The returned type is discarded. The call is made only so that a non-map record or an unknown
  // type throws before anything else is read.
  ReadType(record);
  const YamlNode& entries = record;
  const std::optional<YamlNode> count = YamlEntry::Find(record, "Vertices");
  if (!count) throw std::runtime_error("\"Vertices\" is missing");
  const long long vertices_read = YamlNumber::Read<long long>(*count);
  // More vertices than 32-bit indices can name is no mesh of this program.
  if (vertices_read < 0 || vertices_read > 0xFFFFFFFFLL) {
    throw std::runtime_error("\"Vertices\" " + std::to_string(vertices_read) +
                             " is no vertex count");
  }
  const std::size_t vertices = static_cast<std::size_t>(vertices_read);
  std::vector<float> positions = ReadFloats(entries, "Positions", 3, vertices);
  // ReadFloats lets a missing array through as empty. Positions are required, so this rejects that
  // case unless "Vertices" is 0.
  if (positions.size() != 3 * vertices) {
    throw std::runtime_error("\"Positions\" holds " + std::to_string(positions.size()) +
                             " numbers, not 3 for each of " + std::to_string(vertices) +
                             " vertices");
  }
  std::vector<float> normals = ReadFloats(entries, "Normals", 3, vertices);
  std::vector<float> colors = ReadFloats(entries, "Colors", 3, vertices);
  std::vector<float> uvs = ReadFloats(entries, "UVs", 2, vertices);
  std::vector<uint32_t> triangles = ReadWords(entries, "Triangles");
  // The index array must be a multiple of 3 whatever the mesh type, and each index must be below
  // the vertex count.
  if (triangles.size() % 3 != 0) {
    throw std::runtime_error("\"Triangles\" does not hold whole triangles");
  }
  for (uint32_t index : triangles) {
    if (index >= vertices) {
      throw std::runtime_error("\"Triangles\" names vertex " + std::to_string(index) + " of " +
                               std::to_string(vertices));
    }
  }
  // Every check has passed by here, so no setter runs on a record that is refused.
  mesh.SetPositions(std::move(positions));
  // Optional arrays that were absent leave the mesh's own arrays untouched.
  if (!normals.empty()) mesh.SetNormals(std::move(normals));
  if (!colors.empty()) mesh.SetColors(colors);
  if (!uvs.empty()) mesh.SetUVs(std::move(uvs));
  mesh.SetTriangles(std::move(triangles));
}

}  // namespace MeshRecord
