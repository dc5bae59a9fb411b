#include "scene/components/surface_of_revolution.h"

#include "file_io_exception.h"
#include "logger.h"
#include "resource/mesh.h"
#include "scene/components/profile_file.h"
#include "scene/components/shape_vertices.h"
#include "scene/scenemanager/scene_manager.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The unit profile normal of segment (from -> to): the segment turned a quarter turn
// counter-clockwise in the (distance, height) plane. Computed in double so that the difference
// of two finite floats cannot overflow. False for a segment of no length.
bool SegmentNormal(const glm::vec2& from, const glm::vec2& to, glm::dvec2* normal) {
  const glm::dvec2 t = glm::dvec2(to) - glm::dvec2(from);
  const double length = std::hypot(t.x, t.y);
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  *normal = glm::dvec2(-t.y, t.x) / length;
  return true;
}

// The normal of point i: from its own segment (to the next point; the last point uses the one
// from the previous point), or, where that segment has no length, from the nearest segment that
// has one, looking forwards first. A profile that is a single point gets the outward radial
// direction.
glm::dvec2 PointNormal(const std::vector<glm::vec2>& profile, std::size_t i) {
  const std::size_t m = profile.size();
  const std::size_t own = i + 1 < m ? i : i - 1;  // segment own -> own + 1
  glm::dvec2 normal(1.0, 0.0);
  for (std::size_t s = own; s + 1 < m; ++s)
    if (SegmentNormal(profile[s], profile[s + 1], &normal)) return normal;
  for (std::size_t s = own; s-- > 0;)
    if (SegmentNormal(profile[s], profile[s + 1], &normal)) return normal;
  return glm::dvec2(1.0, 0.0);
}

}  // namespace

SurfaceOfRevolution::SurfaceOfRevolution()
    : curve_("Curve", FileType::Curve, ""),
      quality_("Quality", {"High", "Medium", "Low", "Poor"}, 0) {
  properties_.push_back(&curve_);
  properties_.push_back(&quality_);
  mesh_property_.SetHidden(true);
  curve_.value_changed_.Add(this, &SurfaceOfRevolution::OnCurveSet);
  quality_.value_changed_.Add(this, &SurfaceOfRevolution::OnQualitySet);
  profiles_.push_back(BuiltinProfile());
  StoreGeneratedMesh(mesh_, BuildForQuality(profiles_, 0));
}

SurfaceOfRevolution::~SurfaceOfRevolution() { ReleaseGeneratedMesh(mesh_); }

std::vector<glm::vec2> SurfaceOfRevolution::BuiltinProfile() {
  return {{0.0f, 0.5f}, {0.25f, 0.25f}, {0.5f, 0.0f}, {0.25f, -0.25f}, {0.0f, -0.5f}};
}

Component* SurfaceOfRevolution::DuplicateComponent() const {
  auto* copy = new SurfaceOfRevolution();
  // Until the rebuild below, the copied "Mesh" refers to this component's mesh.
  copy->CopyPropertiesFrom(properties_);
  copy->profiles_ = profiles_;
  std::unique_ptr<Mesh> mesh = BuildForQuality(copy->profiles_, copy->quality_.Get());
  if (!mesh) {
    // Out of memory: the copy shows its own built-in surface, never this one's mesh.
    copy->profiles_ = {BuiltinProfile()};
    mesh = std::move(copy->mesh_);
  }
  copy->StoreGeneratedMesh(copy->mesh_, std::move(mesh));
  return copy;
}

void SurfaceOfRevolution::OnCurveSet(std::string path) {
  if (path.empty()) return;
  std::vector<std::vector<glm::vec2>> profiles;
  try {
    profiles = ProfileFile::Read(path);
  } catch (const FileIOException& error) {
    Debug::Log.WriteLine(error.what(), Priority::Error);
    return;
  }
  std::unique_ptr<Mesh> mesh = BuildForQuality(profiles, quality_.Get());
  if (!mesh) return;
  profiles_ = std::move(profiles);
  StoreGeneratedMesh(mesh_, std::move(mesh));
}

void SurfaceOfRevolution::OnQualitySet(int index) {
  if (profiles_.empty()) return;
  std::unique_ptr<Mesh> mesh = BuildForQuality(profiles_, index);
  if (mesh) StoreGeneratedMesh(mesh_, std::move(mesh));
}

std::unique_ptr<Mesh> SurfaceOfRevolution::BuildForQuality(
    const std::vector<std::vector<glm::vec2>>& profiles, int index) {
  if (profiles.empty()) return nullptr;
  const std::vector<glm::vec2>& profile =
      index >= 0 && static_cast<std::size_t>(index) < profiles.size() ? profiles[index]
                                                                       : profiles[0];
  try {
    std::vector<double> settings;
    settings.reserve(2 * profile.size());
    for (const glm::vec2& point : profile) {
      settings.push_back(point.x);
      settings.push_back(point.y);
    }
    return SharedShapeMesh("Surface of Revolution", settings, [&] {
      return CreateMesh(profile, static_cast<unsigned>(profile.size()));
    });
  } catch (const std::bad_alloc&) {
    Debug::Log.WriteLine("Not enough memory to build the surface of revolution", Priority::Error);
    return nullptr;
  }
}

std::unique_ptr<Mesh> SurfaceOfRevolution::CreateMesh(const std::vector<glm::vec2>& profile,
                                                      unsigned segments) {
  auto mesh = std::make_unique<Mesh>("Surface of Revolution", MeshType::Triangles);
  const std::size_t m = profile.size();
  const std::size_t s = segments;
  if (m < 2 || s == 0) return mesh;
  const std::size_t ring = s + 1;
  // Every vertex must be reachable through a 32-bit index.
  if (ring > std::numeric_limits<uint32_t>::max() / m) return mesh;
  const std::size_t vertices = m * ring;
  // The index count 6 s (m - 1) stays below 6 x vertices.
  if (vertices > std::numeric_limits<std::size_t>::max() / 6) return mesh;

  // Profile lengths in double: finite for any finite points, and a profile of no length gives
  // v by point index instead of 0 / 0.
  std::vector<double> along(m, 0.0);
  for (std::size_t i = 1; i < m; ++i) {
    const glm::dvec2 t = glm::dvec2(profile[i]) - glm::dvec2(profile[i - 1]);
    along[i] = along[i - 1] + std::hypot(t.x, t.y);
  }
  const double total = along[m - 1];
  const bool has_length = total > 0.0 && std::isfinite(total);

  std::vector<float> angles(ring);
  const float step = static_cast<float>(kTwoPi / static_cast<double>(s));
  float theta = 0.0f;
  for (std::size_t k = 0; k < ring; ++k) {
    angles[k] = theta;
    theta += step;
  }

  std::vector<float> positions(vertices * 3);
  std::vector<float> normals(vertices * 3);
  std::vector<float> uvs(vertices * 2);
  for (std::size_t i = 0; i < m; ++i) {
    const glm::vec2 p = profile[i];
    const glm::dvec2 n = PointNormal(profile, i);
    const float n_r = static_cast<float>(n.x);
    const float n_y = static_cast<float>(n.y);
    const double fraction =
        has_length ? along[i] / total : static_cast<double>(i) / static_cast<double>(m - 1);
    const float v = static_cast<float>(1.0 - fraction);
    for (std::size_t k = 0; k < ring; ++k) {
      const std::size_t index = i * ring + k;
      const float c = std::cos(angles[k]);
      const float sn = std::sin(angles[k]);
      positions[3 * index + 0] = p.x * c;
      positions[3 * index + 1] = p.y;
      positions[3 * index + 2] = p.x * sn;
      normals[3 * index + 0] = n_r * c;
      normals[3 * index + 1] = n_y;
      normals[3 * index + 2] = n_r * sn;
      uvs[2 * index + 0] = static_cast<float>(static_cast<double>(angles[k]) / kTwoPi);
      uvs[2 * index + 1] = v;
    }
  }

  std::vector<uint32_t> triangles;
  triangles.reserve(6 * s * (m - 1));
  for (std::size_t r = 0; r + 1 < m; ++r) {
    for (std::size_t k = 0; k < s; ++k) {
      const auto at = [ring](std::size_t row, std::size_t column) {
        return static_cast<uint32_t>(row * ring + column);
      };
      triangles.insert(triangles.end(), {at(r + 1, k), at(r, k), at(r + 1, k + 1)});
      triangles.insert(triangles.end(), {at(r, k), at(r, k + 1), at(r + 1, k + 1)});
    }
  }

  mesh->SetPositions(positions);
  mesh->SetNormals(normals);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  return mesh;
}

void SurfaceOfRevolution::Serialize(SceneManager& manager) { manager.Serialize(this); }
