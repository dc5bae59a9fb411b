#pragma once

#include <memory>

#include "properties/choice_property.h"
#include "properties/range_property.h"
#include "scene/components/geometry.h"

class Mesh;

// A procedural flat band around the local Y axis, 1 high, centred on radius 0.5 with a radial
// width of "Width", with 2^(index + 2) segments for "Subdivisions" index. The component owns its
// mesh and rebuilds it on every change of either setting.
class Ring : public Geometry {
 public:
  // Held: no mesh until ReleaseMeshBuilds.
  explicit Ring(MeshBuild build = MeshBuild::Now);
  ~Ring() override;

  ComponentType GetType() const override { return ComponentType::Ring; }
  // The copy builds its own mesh from the copied settings.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // Four sections of 2 (N + 1) vertices each, two per angle, in the order top face, bottom face,
  // outer wall, inner wall (8 (N + 1) vertices); each section then adds 2 N triangles in the same
  // section order (24 N indices). Every triangle is counter-clockwise seen from the side its
  // normal points to. A width that is not a finite number builds a band of width 0.
  static std::unique_ptr<Mesh> CreateMesh(unsigned segments, double width);

  // Listeners of the two settings.
  void OnSubdivisionsSet(int index);
  void OnWidthSet(double width);
  // Rebuilds the mesh from the current settings.
  void RegenerateMesh() override;

  // "Subdivisions": labels "0" to "5", index 3 (32 segments).
  ChoiceProperty subdivisions_;
  // "Width": radial width of the band, 0 to 1, 0.05 by default.
  RangeProperty width_;

 private:
  // The generated mesh that "Mesh" refers to; not an asset.
  std::unique_ptr<Mesh> mesh_;
};
