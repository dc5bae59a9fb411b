#pragma once

#include <memory>

#include "properties/choice_property.h"
#include "scene/components/geometry.h"

class Mesh;

// A procedural cone of radius 0.5 with its base at y = -0.5 and its tip at y = 0.5, with
// 2^(index + 2) segments for "Subdivisions" index. The component owns its mesh and rebuilds it on
// every change.
class Cone : public Geometry {
 public:
  // Held: no mesh until ReleaseMeshBuilds.
  explicit Cone(MeshBuild build = MeshBuild::Now);
  ~Cone() override;

  ComponentType GetType() const override { return ComponentType::Cone; }
  // The copy builds its own mesh from the copied settings.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // s segments: base centre, s + 1 base rim vertices, then s + 1 (tip copy, rim copy) side pairs
  // (3s + 4 vertices); base triangles first, then side (6s indices). The rim repeats at the seam.
  static std::unique_ptr<Mesh> CreateMesh(unsigned s);

  // Listener of "Subdivisions".
  void OnSubdivisionsSet(int index);
  // Rebuilds the mesh from the current "Subdivisions" index.
  void RegenerateMesh() override;

  // "Subdivisions": labels "0" to "5", index 3 (32 segments).
  ChoiceProperty subdivisions_;

 private:
  // The generated mesh that "Mesh" refers to; not an asset.
  std::unique_ptr<Mesh> mesh_;
};
