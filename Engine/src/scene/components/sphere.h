#pragma once

#include <memory>

#include "properties/choice_property.h"
#include "properties/range_property.h"
#include "scene/components/geometry.h"

class Mesh;

// A procedural rounded box: a cube grid with 2^x + 1 points per edge for "Subdivisions" index x,
// pulled onto the box from -0.5 to 0.5 whose edges and corners are rounded with radius
// "Roundness" (0.5: the sphere of radius 0.5; 0: the cube). The six faces share their border
// vertices, so normals are smooth across the cube's edges. The component owns its mesh and
// rebuilds it on every change of either setting.
class Sphere : public Geometry {
 public:
  // Held: no mesh until ReleaseMeshBuilds.
  explicit Sphere(MeshBuild build = MeshBuild::Now);
  ~Sphere() override;

  ComponentType GetType() const override { return ComponentType::Sphere; }
  // The copy builds its own mesh from the copied settings.
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  // Builds the mesh for "Subdivisions" index x with the current "Roundness". With n = 2^x + 1:
  // first n rings of 4 (n - 1) vertices from the bottom up (front, right, back, left face, each
  // starting at the cube edge it begins with), then the (n - 2)^2 inner points of the top face and
  // those of the bottom face: 6n^2 - 12n + 8 vertices. Then the band triangles, the top face and
  // the bottom face: 36 x 4^x indices. The surface is closed.
  //
  // A roundness below 0.0001 (0 and negative values included) is taken as 0.0001 and one that
  // is not finite as 0.5, so that every vertex stays finite.
  std::unique_ptr<Mesh> CreateMesh(unsigned x) const;

  // Listeners of the two settings.
  void OnSubdivisionsSet(int index);
  void OnRoundnessSet(double roundness);
  // Rebuilds the mesh from the current settings.
  void RegenerateMesh() override;

  // "Subdivisions": labels "0" to "5", index 4.
  ChoiceProperty subdivisions_;
  // "Roundness": 0 to 0.5, 0.5 by default; animatable.
  RangeProperty roundness_;

 private:
  // The generated mesh that "Mesh" refers to; not an asset.
  std::unique_ptr<Mesh> mesh_;
};
