#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "properties/choice_property.h"
#include "properties/file_property.h"
#include "scene/components/geometry.h"

class Mesh;

// The shape that lathes a profile polyline around its object's local Y axis. The profiles come
// from a "*.apts" file (see ProfileFile), one polyline per "Quality" level.
//
// Invariant: `mesh_` is built from the polyline of the current quality (polyline 0 when there is
// none of that index) with one segment per profile point, and "Mesh" refers to it. A profile
// file that cannot be read, or a mesh that cannot be built, leaves both the polylines and the
// mesh as they were.
class SurfaceOfRevolution : public Geometry {
 public:
  SurfaceOfRevolution();
  ~SurfaceOfRevolution() override;

  ComponentType GetType() const override { return ComponentType::SurfaceOfRevolution; }
  // Same path, quality and polylines, and a mesh of its own built from them.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // Listener of "Curve": reads the file and rebuilds. A failure is logged at priority 3 and
  // changes nothing; an empty path (no file chosen) is ignored.
  void OnCurveSet(std::string path);
  // Listener of "Quality": rebuilds from polyline `index`, or polyline 0 when there is none.
  void OnQualitySet(int index);

  // Lathes `profile` (x = distance from the axis, y = height) with `segments` segments around
  // the axis. Fewer than 2 points, no segments, or more vertices than 32-bit indices reach give
  // an empty mesh. Normals and texture coordinates stay finite for repeated points and for
  // profiles of no length. May throw std::bad_alloc.
  static std::unique_ptr<Mesh> CreateMesh(const std::vector<glm::vec2>& profile,
                                          unsigned segments);

  // The double cone every new surface starts with: height 1, radius 0.5, listed top to bottom.
  static std::vector<glm::vec2> BuiltinProfile();

  const std::vector<std::vector<glm::vec2>>& GetProfiles() const { return profiles_; }

  FileProperty curve_;       // "Curve": the profile file
  ChoiceProperty quality_;   // "Quality": "High", "Medium", "Low", "Poor" = polyline 0..3

 private:
  // The mesh for quality `index` of `profiles` (polyline 0 when there is none of that index);
  // null, logged, when memory runs out.
  static std::unique_ptr<Mesh> BuildForQuality(
      const std::vector<std::vector<glm::vec2>>& profiles, int index);

  std::unique_ptr<Mesh> mesh_;
  std::vector<std::vector<glm::vec2>> profiles_;
};
