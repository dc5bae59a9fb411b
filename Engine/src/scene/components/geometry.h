#pragma once

#include <memory>
#include <string>
#include <vector>

#include "properties/resource_property.h"
#include "scene/components/component.h"

class Mesh;

// The component that says what a scene object looks like: the mesh the renderer draws with the
// object's mesh renderer material. A plain Geometry refers to a mesh asset of the scene; the
// procedural shapes derive from it and build and own their mesh themselves.
//
// Generators keep their mesh in a `std::unique_ptr<Mesh>` of their own and store it in "Mesh"
// through StoreGeneratedMesh; their destructor must call ReleaseGeneratedMesh, because "Mesh"
// (a base member) outlives the generator's members and would otherwise detach from a dead mesh.
class Geometry : public Component {
 public:
  Geometry();
  ~Geometry() override = default;

  ComponentType GetType() const override { return ComponentType::Geometry; }
  ComponentType GetCategory() const override { return ComponentType::Geometry; }
  // The copy refers to the same mesh asset (or to none).
  Component* DuplicateComponent() const override;
  void Serialize(SceneManager& manager) override;

  Mesh* GetMesh() const { return mesh_property_.Get(); }

  // "Mesh": the mesh to draw, null in a new component. Hidden in the generators.
  ResourceProperty<Mesh> mesh_property_;

 protected:
  // The labels "0" to "5" of the shapes' "Subdivisions" choice.
  static std::vector<std::string> SubdivisionLabels();

  // Stores `mesh` in "Mesh" without notifying its listeners, then frees the mesh `owned` held
  // before and keeps the new one there. "Mesh" detaches from the previous mesh while that mesh
  // still exists.
  void StoreGeneratedMesh(std::unique_ptr<Mesh>& owned, std::unique_ptr<Mesh> mesh);
  // Lets "Mesh" go of whatever it refers to, silently, then frees the mesh `owned` holds.
  void ReleaseGeneratedMesh(std::unique_ptr<Mesh>& owned);

 private:
  // Sets "Mesh" with its notify switch off, restoring the switch afterwards.
  void SetMeshSilently(Mesh* mesh);
};
