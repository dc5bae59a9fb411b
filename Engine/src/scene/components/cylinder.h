#pragma once

#include <memory>

#include "properties/choice_property.h"
#include "scene/components/geometry.h"

class Mesh;

// A procedural capped cylinder of radius 0.5 from y = -0.5 to y = 0.5, with 2^(index + 2) segments
// for "Subdivisions" index. The component owns its mesh and rebuilds it on every change.
class Cylinder : public Geometry {
 public:
  // Held: no mesh until ReleaseMeshBuilds.
  explicit Cylinder(MeshBuild build = MeshBuild::Now);
  ~Cylinder() override;

  ComponentType GetType() const override { return ComponentType::Cylinder; }
  // The copy builds its own mesh from the copied settings.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // s segments: top and bottom centres, s + 1 (top, bottom) cap rim pairs, then s + 1
  // (upper, lower) side pairs (4s + 6 vertices); cap triangles first, then side (12s indices).
  // Cap and side keep separate vertices for their own normals; the rims repeat at the seam.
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
