#pragma once

#include <memory>

#include "properties/choice_property.h"
#include "scene/components/geometry.h"

class Mesh;

// A procedural two-sided unit square in the XY plane, facing +Z on its front, with 2^p cells per
// side for "Subdivisions" index p. The component owns its mesh and rebuilds it on every change.
class Plane : public Geometry {
 public:
  // Held: no mesh until ReleaseMeshBuilds.
  explicit Plane(MeshBuild build = MeshBuild::Now);
  ~Plane() override;

  ComponentType GetType() const override { return ComponentType::Plane; }
  // The copy builds its own mesh from the copied settings.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // n = 2^p + 1 points per side; front vertices (z = +1e-5) then back vertices (z = -1e-5), row by
  // row from the bottom: 2 n^2 vertices and 12 x 4^p indices, front triangles first.
  static std::unique_ptr<Mesh> CreateMesh(unsigned p);

  // Listener of "Subdivisions".
  void OnSubdivisionsSet(int index);

  // "Subdivisions": labels "0" to "5", index 0.
  ChoiceProperty subdivisions_;

 private:
  void RegenerateMesh() override;

  // The generated mesh that "Mesh" refers to; not an asset.
  std::unique_ptr<Mesh> mesh_;
};
