/*
 * Keeps the "Mesh" property and the hold counter that lets procedural shapes defer and merge mesh
 * rebuilds.
 */
#include "scene/components/geometry.h"

#include "resource/mesh.h"
#include "scene/scenemanager/scene_manager.h"

#include <utility>

// Assigned, not appended, so "Mesh" is always first; shapes push their settings after it.
Geometry::Geometry() : mesh_property_("Mesh") { properties_ = {&mesh_property_}; }

Component* Geometry::DuplicateComponent() const {
  auto* copy = new Geometry();
  copy->CopyPropertiesFrom(properties_);
  return copy;
}

void Geometry::ReleaseMeshBuilds() {
  // A release with no hold does nothing, so the count cannot go negative; only the last release
  // may build.
  if (mesh_build_holds_ == 0 || --mesh_build_holds_ > 0) return;
  if (!mesh_out_of_date_) return;
  // Cleared before rebuilding so a request made during the rebuild is not lost.
  mesh_out_of_date_ = false;
  RegenerateMesh();
}

void Geometry::RequestMeshBuild() {
  if (mesh_build_holds_ > 0) {
    mesh_out_of_date_ = true;
    return;
  }
  RegenerateMesh();
}

std::vector<std::string> Geometry::SubdivisionLabels() { return {"0", "1", "2", "3", "4", "5"}; }

void Geometry::StoreGeneratedMesh(std::unique_ptr<Mesh>& owned, std::unique_ptr<Mesh> mesh) {
  SetMeshSilently(mesh.get());
  owned = std::move(mesh);
}

void Geometry::ReleaseGeneratedMesh(std::unique_ptr<Mesh>& owned) {
  SetMeshSilently(nullptr);
  owned.reset();
}

void Geometry::SetMeshSilently(Mesh* mesh) {
  // The previous switch is restored, not forced on, so it survives a caller that had turned
  // notification off.
  const bool notify = mesh_property_.IsNotifying();
  mesh_property_.SetNotify(false);
  mesh_property_.Set(mesh);
  mesh_property_.SetNotify(notify);
}

void Geometry::Serialize(SceneManager& manager) { manager.Serialize(this); }
