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

  // How a procedural shape builds its mesh when it is made: at once, or held (see below).
  enum class MeshBuild { Now, Held };

  // Holds the mesh builds of a procedural shape while its settings are set one by one: a change
  // of a setting only marks the mesh out of date, and the last ReleaseMeshBuilds builds it once
  // from the settings as they are then, if it is out of date. Holds nest. A shape made held has
  // no mesh until then. The shapes built from their settings alone (plane, sphere, cylinder,
  // cone, ring) take part; a plain Geometry and a surface of revolution ignore holds.
  void HoldMeshBuilds() { ++mesh_build_holds_; }
  void ReleaseMeshBuilds();
  // Rebuilds a shape's mesh from its current settings; nothing for those that ignore holds.
  virtual void RegenerateMesh() {}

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
  // Rebuilds the mesh now, or marks it out of date while builds are held. The shapes call it
  // when they are made and when a setting changes.
  void RequestMeshBuild();

 private:
  // Sets "Mesh" with its notify switch off, restoring the switch afterwards.
  void SetMeshSilently(Mesh* mesh);

  int mesh_build_holds_ = 0;
  bool mesh_out_of_date_ = false;
};
