#include "resource/mesh.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

// Appends `part` cut or zero-padded to exactly `count` floats.
static void AppendFitted(std::vector<float>& out, const std::vector<float>& part,
                         std::size_t count) {
  const std::size_t taken = std::min(count, part.size());
  out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(taken));
  out.resize(out.size() + (count - taken), 0.0f);
}

// Appends the first three components of m * (v, w) for every whole triple of `in`.
static void AppendTransformed(std::vector<float>& out, const std::vector<float>& in,
                              const glm::mat4& m, float w) {
  const std::size_t triples = in.size() / 3;
  for (std::size_t i = 0; i < triples; ++i) {
    const glm::vec4 v = m * glm::vec4(in[3 * i], in[3 * i + 1], in[3 * i + 2], w);
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
  }
}

namespace {

uint64_t next_data_serial = 0;

// What a mesh made under a key was like when built, and the arrays it offered.
struct Offer {
  MeshData* data;
  std::string name;
  MeshType type;
  uint64_t version;
};

// The arrays on offer by key. Never destroyed: meshes may outlive static destruction.
std::unordered_map<std::string, Offer>& Offers() {
  static auto* offers = new std::unordered_map<std::string, Offer>();
  return *offers;
}

}  // namespace

MeshData::MeshData() : serial_(next_data_serial++) {}

// A copy is a set of its own: not shared, not offered, watched by nobody.
MeshData::MeshData(const MeshData& other)
    : Cacheable(),
      positions(other.positions),
      colors(other.colors),
      uvs(other.uvs),
      normals(other.normals),
      triangles(other.triangles),
      serial_(next_data_serial++) {}

MeshData::~MeshData() {
  if (!key_.empty()) Offers().erase(key_);
}

std::unique_ptr<Mesh> MeshData::MakeShared(const std::string& key,
                                           const std::function<std::unique_ptr<Mesh>()>& build) {
  auto& offers = Offers();
  const auto found = offers.find(key);
  if (found != offers.end()) {
    const Offer& offer = found->second;
    auto mesh = std::make_unique<Mesh>(offer.name, offer.type);
    mesh->Hold(offer.data);
    mesh->SetVersion(offer.version);
    return mesh;
  }
  std::unique_ptr<Mesh> mesh = build();
  MeshData* data = mesh->data_;
  // Arrays held by another mesh already, or offered under another key, are left as they are.
  if (data->owners_ == 1 && data->key_.empty()) {
    data->shared_ = true;
    data->key_ = key;
    offers.emplace(key, Offer{data, mesh->GetName(), mesh->GetMeshType(), mesh->GetVersion()});
  }
  return mesh;
}

Mesh::Mesh(const std::string& name, MeshType type) : Asset(name), mesh_type_(type) {
  Hold(new MeshData());
}

Mesh::~Mesh() { Drop(); }

void Mesh::Hold(MeshData* data) {
  ++data->owners_;
  Drop();
  data_ = data;
}

void Mesh::Drop() {
  Release(data_);
  data_ = nullptr;
}

void Mesh::Release(MeshData* data) {
  if (data != nullptr && --data->owners_ == 0) delete data;
}

void Mesh::ShareArraysOf(const Mesh& other) {
  if (other.data_ == data_) return;
  other.data_->shared_ = true;
  Hold(other.data_);
  // A change of content like any other, so that no copy made before takes itself as current.
  SetVersion(std::max(GetVersion() + 1, other.GetVersion()));
}

MeshData& Mesh::Writable(MeshData*& retired) {
  retired = nullptr;
  if (!data_->shared_) return *data_;
  // Shared arrays are never written, not even by their last holder: other meshes may be made
  // from them until they go, and GPU copies were made of them.
  auto* own = new MeshData(*data_);
  ++own->owners_;
  retired = data_;
  data_ = own;
  return *own;
}

void Mesh::SetPositions(const std::vector<float>& positions) {
  MeshData* retired = nullptr;
  Writable(retired).positions = positions;
  Release(retired);
  IncrementVersion();
}

void Mesh::SetColors(const std::vector<float>& colors) {
  MeshData* retired = nullptr;
  Writable(retired).colors = colors;
  Release(retired);
  IncrementVersion();
}

void Mesh::SetUVs(const std::vector<float>& uvs) {
  MeshData* retired = nullptr;
  Writable(retired).uvs = uvs;
  Release(retired);
  IncrementVersion();
}

void Mesh::SetNormals(const std::vector<float>& normals) {
  MeshData* retired = nullptr;
  Writable(retired).normals = normals;
  Release(retired);
  IncrementVersion();
}

void Mesh::SetTriangles(const std::vector<uint32_t>& triangles) {
  MeshData* retired = nullptr;
  Writable(retired).triangles = triangles;
  Release(retired);
  IncrementVersion();
}

void Mesh::SetPositions(std::vector<float>&& positions) {
  MeshData* retired = nullptr;
  Writable(retired).positions = std::move(positions);
  Release(retired);
  IncrementVersion();
}

void Mesh::SetUVs(std::vector<float>&& uvs) {
  MeshData* retired = nullptr;
  Writable(retired).uvs = std::move(uvs);
  Release(retired);
  IncrementVersion();
}

void Mesh::SetNormals(std::vector<float>&& normals) {
  MeshData* retired = nullptr;
  Writable(retired).normals = std::move(normals);
  Release(retired);
  IncrementVersion();
}

void Mesh::SetTriangles(std::vector<uint32_t>&& triangles) {
  MeshData* retired = nullptr;
  Writable(retired).triangles = std::move(triangles);
  Release(retired);
  IncrementVersion();
}

void Mesh::Append(const Mesh& other, glm::mat4 m) {
  // Arrays shared with `other` are copied for this mesh first and stay as they were for it.
  MeshData* retired = nullptr;
  MeshData& own = Writable(retired);
  if (&own == other.data_) {
    // Appending a mesh to itself: work from copies, so that the source keeps its former content
    // while the arrays grow.
    const MeshData arrays(own);
    AppendArrays(arrays.positions, arrays.colors, arrays.uvs, arrays.normals, arrays.triangles, m);
  } else {
    AppendArrays(other.GetPositions(), other.GetColors(), other.GetUVs(), other.GetNormals(),
                 other.GetTriangles(), m);
  }
  Release(retired);
  IncrementVersion();
}

void Mesh::AppendArrays(const std::vector<float>& positions, const std::vector<float>& colors,
                        const std::vector<float>& uvs, const std::vector<float>& normals,
                        const std::vector<uint32_t>& triangles, const glm::mat4& m) {
  MeshData& own = *data_;  // writable: Append made it so
  const std::size_t u = own.positions.size() / 3;
  const std::size_t k = positions.size() / 3;

  AppendTransformed(own.positions, positions, m, 1.0f);
  AppendTransformed(own.normals, normals, m, 0.0f);

  if (!own.uvs.empty() || !uvs.empty()) {
    std::vector<float> fitted;
    fitted.reserve(2 * (u + k));
    AppendFitted(fitted, own.uvs, 2 * u);
    AppendFitted(fitted, uvs, 2 * k);
    own.uvs = std::move(fitted);
  }
  if (!own.colors.empty() || !colors.empty()) {
    std::vector<float> fitted;
    fitted.reserve(3 * (u + k));
    AppendFitted(fitted, own.colors, 3 * u);
    AppendFitted(fitted, colors, 3 * k);
    own.colors = std::move(fitted);
  }

  const uint32_t offset = static_cast<uint32_t>(u);
  for (uint32_t index : triangles) own.triangles.push_back(index + offset);
}
