// The renderer's draw list and walk: RenderNode, the pre-order list of a tree's objects with what
// their drawing reads (built, refreshed from the change serials, filtered by name), the world
// matrices kept while no transform changes, the object-by-object walk, the mesh renderer's draw
// with its GPU copies, and the view-volume culling of meshes.
#include "opengl/gl_renderer.h"

#include <QOpenGLFunctions_4_0_Core>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "gl_check_error.h"
#include "opengl/current_functions.h"
#include "opengl/gl_mesh.h"
#include "opengl/gl_renderer_shared.h"
#include "opengl/gl_shader_program.h"
#include "opengl/render_error_log.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/resource_property.h"
#include "rendering_exception.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "scene/components/camera.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane_collider.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/transform.h"
#include "scene/scene_object.h"

using GLRendererShared::ObjectError;
using GLRendererShared::StartsWith;

namespace {

// What decides whether an object draws in a pass, besides the object itself: an object without
// a material draws under an override, a broken gizmo only while its switch is on.
RenderErrorLog::Pass PassOf(const Renderer& renderer) {
  return {renderer.override_material_, (renderer.show_cameras_ ? 1u : 0u) |
                                           (renderer.show_lights_ ? 2u : 0u) |
                                           (renderer.show_colliders_ ? 4u : 0u)};
}

// A drawing error is logged once per object and state, not on every redraw of every view.
void ReportObjectError(const Renderer& renderer, const SceneObject& object, const char* text) {
  RenderErrorLog::Shared().Report(object, PassOf(renderer), text);
}

// The object drew without error: its next error is news again.
void DrewCleanly(const Renderer& renderer, uint64_t uid) {
  RenderErrorLog& errors = RenderErrorLog::Shared();
  if (!errors.Empty()) errors.Drawn(uid, PassOf(renderer));
}

}  // namespace

void GLRenderer::RenderNode(SceneObject& node, const glm::mat4& view,
                            const glm::mat4& projection, const glm::vec2& screen) {
  gl_ = CurrentFunctions();
  view_matrix_ = view;
  projection_matrix_ = projection;
  screen_size_ = screen;
  lights_valid_ = false;
  current_program_ = 0;  // unknown: others may have drawn since the last walk
  bound_vertex_array_known_ = false;
  last_shader_ = nullptr;
  last_mesh_ = nullptr;
  ++walk_serial_;
  if (!view_planes_known_ || std::memcmp(&planes_view_, &view, sizeof view) != 0 ||
      std::memcmp(&planes_projection_, &projection, sizeof projection) != 0) {
    // Clip space keeps -w <= x, y, z <= w; each bound is a plane of projection x view's rows.
    const glm::dmat4 clip = glm::dmat4(projection) * glm::dmat4(view);
    const glm::dvec4 row[4] = {{clip[0][0], clip[1][0], clip[2][0], clip[3][0]},
                               {clip[0][1], clip[1][1], clip[2][1], clip[3][1]},
                               {clip[0][2], clip[1][2], clip[2][2], clip[3][2]},
                               {clip[0][3], clip[1][3], clip[2][3], clip[3][3]}};
    for (int i = 0; i < 6; ++i) {
      const glm::dvec4 plane = i % 2 == 0 ? row[3] + row[i / 2] : row[3] - row[i / 2];
      ViewPlane& kept = view_planes_[i];
      kept.normal = glm::vec3(plane);
      kept.offset = static_cast<float>(plane.w);
      kept.magnitude = glm::abs(kept.normal);
      kept.size = glm::length(kept.normal);
    }
    planes_view_ = view;
    planes_projection_ = projection;
    view_planes_known_ = true;
    ++cull_epoch_;
  }
  model_matrix_ = node.GetParentWorldMatrix();
  if (!node.IsEnabled()) return;
  // Inside the walk every upload uses the functions fetched above, and meshes leave their
  // vertex array bound until the walk ends.
  struct WalkFlag {
    bool& flag;
    QOpenGLFunctions_4_0_Core* gl;
    ~WalkFlag() {
      flag = false;
      gl->glBindVertexArray(0);
    }
  } walk{walking_, gl_};
  walking_ = true;
  // GL errors are looked for once before the walk's drawing, which drops those left by earlier
  // drawing, and once after it: the queue holds the first error until it is read, so checks
  // between the draws would only find it sooner.
  GLCheckErrorWith(*gl_);
  SceneObject* top = &node;
  while (top->GetParent() != nullptr) top = top->GetParent();
  if (draw_list_top_ != top || draw_list_serial_ != SceneObject::tree_serial_) {
    BuildDrawList(*top);
  } else {
    RefreshDrawItems();
  }
  const auto found = draw_index_.find(&node);
  if (found == draw_index_.end()) {  // not in the tree the list was made of
    Render(node);
    GLCheckErrorWith(*gl_);
    return;
  }
  // The same pass as Render(node), item by item: each object's world matrix is its parent's
  // times its own, and model_matrix_ holds it while the object draws.
  struct RestoreModel {
    glm::mat4& model;
    const glm::mat4 saved;
    ~RestoreModel() { model = saved; }
  } restore{model_matrix_, model_matrix_};
  const auto first = static_cast<std::size_t>(found->second);
  const auto end = static_cast<std::size_t>(draw_list_[first].end);
  // The world matrices of the whole list, from the top down, are kept while no transform
  // changes. Each is its parent's times its own, the same products in the same order as the
  // node's parent world matrix times the node's own. They are made in a loop short enough for
  // the processor to wait on many transforms at once; nothing drawn changes a transform.
  if (!draw_worlds_valid_ || draw_worlds_serial_ != Transform::matrix_serial_) {
    const std::size_t count = draw_list_.size();
    draw_worlds_.resize(count);
    draw_worlds_[0] = glm::mat4(1.0f) * draw_list_[0].transform->GetMatrix();
    for (std::size_t i = 1; i < count; ++i) {
      const DrawItem& item = draw_list_[i];
      draw_worlds_[i] = draw_worlds_[static_cast<std::size_t>(item.parent)] *
                        item.transform->GetMatrix();
    }
    draw_worlds_valid_ = true;
    draw_worlds_serial_ = Transform::matrix_serial_;
    ++cull_epoch_;
  }
  // The node itself is enabled (see above); below it a disabled object and its subtree are
  // passed over, as the tree walk passes over them.
  for (std::size_t i = first; i < end; ++i) {
    const DrawItem& item = draw_list_[i];
    if (i != first && !item.enabled) {
      i = static_cast<std::size_t>(item.end) - 1;
      continue;
    }
    if (!name_filter_.empty() && !PassesNameFilter(i)) continue;
    model_matrix_ = draw_worlds_[i];
    DrawItemComponents(item, static_cast<int32_t>(i));
  }
  GLCheckErrorWith(*gl_);
}

void GLRenderer::BuildDrawList(SceneObject& top) {
  draw_list_.clear();
  draw_extras_.clear();
  draw_index_.clear();
  struct Pending {
    SceneObject* object;
    int32_t parent;
  };
  std::vector<Pending> pending{{&top, -1}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    SceneObject& object = *next.object;
    auto* mesh_renderer = object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer);
    auto* geometry = object.GetComponent<Geometry>(ComponentType::Geometry);
    DrawItem item{&object,
                  object.GetUID(),
                  object.GetTransform(),
                  mesh_renderer,
                  geometry,
                  mesh_renderer != nullptr ? mesh_renderer->GetMaterial() : nullptr,
                  geometry != nullptr ? geometry->GetMesh() : nullptr,
                  next.parent,
                  -1,
                  0,
                  object.IsEnabled(),
                  object.IsInternal(),
                  StartsWith(object.GetName(), "_gizmo")};
    DrawExtras extras{object.GetComponent<ParticleSystem>(ComponentType::ParticleSystem),
                      object.GetComponent<Camera>(ComponentType::Camera),
                      object.GetComponent<PointLight>(ComponentType::Light),
                      object.GetComponent<DirectionalLight>(ComponentType::Light),
                      object.GetComponent<SphereCollider>(ComponentType::Collider),
                      object.GetComponent<PlaneCollider>(ComponentType::Collider)};
    if (extras.particles != nullptr || extras.camera != nullptr ||
        extras.point_light != nullptr || extras.directional_light != nullptr ||
        extras.sphere_collider != nullptr || extras.plane_collider != nullptr) {
      item.extras = static_cast<int32_t>(draw_extras_.size());
      draw_extras_.push_back(extras);
    }
    const auto index = static_cast<int32_t>(draw_list_.size());
    draw_list_.push_back(item);
    draw_index_.emplace(&object, index);
    // Children in reverse, so that they come off the stack in ascending uid order. Disabled
    // ones too: the walk passes over them by their flag, which can change without a new list.
    const std::vector<SceneObject*>& children = object.Children();
    for (std::size_t i = children.size(); i-- > 0;) pending.push_back({children[i], index});
  }
  // Pre-order: a subtree ends where the next item not below it begins. Walking backwards, an
  // item's subtree ends at the larger of its own index + 1 and the ends of its children.
  const auto count = static_cast<int32_t>(draw_list_.size());
  for (int32_t i = count; i-- > 0;) {
    DrawItem& item = draw_list_[static_cast<std::size_t>(i)];
    if (item.end < i + 1) item.end = i + 1;
    if (item.parent >= 0) {
      DrawItem& parent = draw_list_[static_cast<std::size_t>(item.parent)];
      if (parent.end < item.end) parent.end = item.end;
    }
  }
  draw_list_top_ = &top;
  draw_list_serial_ = SceneObject::tree_serial_;
  draw_enabled_serial_ = SceneObject::enabled_serial_;
  draw_references_serial_ = ResourcePropertyBase::reference_serial_;
  filter_matches_valid_ = false;
  ++draw_list_builds_;
  draw_worlds_valid_ = false;
  draw_culls_.assign(draw_list_.size(), CullEntry());
  ++cull_epoch_;
}

void GLRenderer::RefreshDrawItems() {
  if (draw_references_serial_ != ResourcePropertyBase::reference_serial_) {
    for (DrawItem& item : draw_list_) {
      item.material = item.mesh_renderer != nullptr ? item.mesh_renderer->GetMaterial() : nullptr;
      item.mesh = item.geometry != nullptr ? item.geometry->GetMesh() : nullptr;
    }
    draw_references_serial_ = ResourcePropertyBase::reference_serial_;
  }
  const uint64_t latest = SceneObject::enabled_serial_;
  if (latest - draw_enabled_serial_ > SceneObject::kEnabledLogSize) {
    for (DrawItem& item : draw_list_) item.enabled = item.object->IsEnabled();
  } else {
    // The list's tree is unchanged since it was made, so every object logged since is alive.
    for (uint64_t change = draw_enabled_serial_; change != latest; ++change) {
      const SceneObject* changed = SceneObject::enabled_log_[change % SceneObject::kEnabledLogSize];
      const auto found = draw_index_.find(changed);
      if (found != draw_index_.end()) {
        draw_list_[static_cast<std::size_t>(found->second)].enabled = changed->IsEnabled();
      }
    }
  }
  draw_enabled_serial_ = latest;
}

bool GLRenderer::PassesNameFilter(std::size_t item) {
  if (!filter_matches_valid_ || filter_of_matches_ != name_filter_) {
    filter_matches_.resize(draw_list_.size());
    for (std::size_t i = 0; i < draw_list_.size(); ++i) {
      filter_matches_[i] = StartsWith(draw_list_[i].object->GetName(), name_filter_);
    }
    filter_of_matches_ = name_filter_;
    filter_matches_valid_ = true;
  }
  return filter_matches_[item];
}

void GLRenderer::DrawItemComponents(const DrawItem& item, int32_t index) {
  SceneObject& object = *item.object;
  try {
    if (item.mesh_renderer != nullptr) {
      DrawMeshRenderer({&object, item.uid, item.material, item.geometry, item.mesh, item.internal,
                        item.gizmo_named, index});
    }
    if (item.extras < 0) {
      DrewCleanly(*this, item.uid);
      return;
    }
    const DrawExtras& extras = draw_extras_[static_cast<std::size_t>(item.extras)];
    if (extras.particles != nullptr) Render(object, *extras.particles);
    if (show_cameras_ && extras.camera != nullptr) Render(object, *extras.camera);
    if (show_lights_) {
      if (extras.point_light != nullptr) {
        Render(object, *extras.point_light);
      } else if (extras.directional_light != nullptr) {
        Render(object, *extras.directional_light);
      }
    }
    if (show_colliders_) {
      if (extras.sphere_collider != nullptr) Render(object, *extras.sphere_collider);
      if (extras.plane_collider != nullptr) Render(object, *extras.plane_collider);
    }
    DrewCleanly(*this, item.uid);
  } catch (const RenderingException& e) {
    ReportObjectError(*this, object, e.what());
  }
}

const GLMesh& GLRenderer::GpuMesh(Mesh& mesh) {
  const GLMesh& copy = resource_manager_.GetGLMesh(mesh);
  bound_vertex_array_known_ = false;  // an upload binds and unbinds vertex arrays
  return copy;
}

void GLRenderer::DrawMesh(const GLMesh& mesh) {
  if (!walking_) {
    mesh.Render();
    return;
  }
  // What GLMesh::Draw does, with the bind left out when the mesh's vertex array is bound still.
  if (mesh.IsRefused()) return;
  if (!bound_vertex_array_known_ || bound_vertex_array_ != mesh.GetVertexArray()) {
    gl_->glBindVertexArray(mesh.GetVertexArray());
    bound_vertex_array_ = mesh.GetVertexArray();
    bound_vertex_array_known_ = true;
  }
  if (mesh.GetIndexCount() != 0 && mesh.GetMeshType() == MeshType::Triangles) {
    gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.GetIndexCount()),
                        GL_UNSIGNED_INT, nullptr);
  } else if (mesh.GetIndexCount() == 0 && mesh.GetMeshType() == MeshType::Lines) {
    gl_->glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(mesh.GetVertexCount()));
  }
}

bool GLRenderer::InMousePass() const {
  return override_material_ != nullptr && StartsWith(override_material_->GetName(), "_mouse");
}

void GLRenderer::Render(SceneObject& object) {
  ModelMatrixGuard guard(*this);
  model_matrix_ = model_matrix_ * object.GetTransform()->GetMatrix();
  if (name_filter_.empty() || StartsWith(object.GetName(), name_filter_)) {
    try {
      GLCheckError();  // errors left by earlier drawing are logged and dropped
      if (auto* mesh_renderer = object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)) {
        Render(object, *mesh_renderer);
      }
      if (auto* particles = object.GetComponent<ParticleSystem>(ComponentType::ParticleSystem)) {
        Render(object, *particles);
      }
      if (show_cameras_) {
        if (auto* camera = object.GetComponent<Camera>(ComponentType::Camera)) {
          Render(object, *camera);
        }
      }
      if (show_lights_) {
        if (auto* point_light = object.GetComponent<PointLight>(ComponentType::Light)) {
          Render(object, *point_light);
        } else if (auto* directional =
                       object.GetComponent<DirectionalLight>(ComponentType::Light)) {
          Render(object, *directional);
        }
      }
      if (show_colliders_) {
        if (auto* sphere = object.GetComponent<SphereCollider>(ComponentType::Collider)) {
          Render(object, *sphere);
        }
        if (auto* plane = object.GetComponent<PlaneCollider>(ComponentType::Collider)) {
          Render(object, *plane);
        }
      }
      DrewCleanly(*this, object.GetUID());
    } catch (const RenderingException& e) {
      ReportObjectError(*this, object, e.what());
    }
  }
  // Objects and their components lie all over the heap. While one child draws, the memory of
  // the next ones is requested, two children ahead for the object itself and one ahead for what
  // its drawing reads first, which hides most of the waiting on large flat scenes.
  const std::vector<SceneObject*>& children = object.Children();
  const std::size_t count = children.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 2 < count) __builtin_prefetch(children[i + 2]);
    if (i + 1 < count) {
      const SceneObject& next = *children[i + 1];
      __builtin_prefetch(next.GetTransform());
      __builtin_prefetch(next.GetComponent<Component>(ComponentType::MeshRenderer));
    }
    if (children[i]->IsEnabled()) Render(*children[i]);
  }
}

void GLRenderer::Render(SceneObject& object, MeshRenderer& mesh_renderer) {
  auto* geometry = object.GetComponent<Geometry>(ComponentType::Geometry);
  DrawMeshRenderer({&object, object.GetUID(), mesh_renderer.GetMaterial(), geometry,
                    geometry != nullptr ? geometry->GetMesh() : nullptr, object.IsInternal(),
                    StartsWith(object.GetName(), "_gizmo"), -1});
}

void GLRenderer::DrawMeshRenderer(const MeshDraw& draw) {
  const SceneObject& object = *draw.object;
  if (draw.geometry == nullptr) {
    throw RenderingException(
        ObjectError(object, " does not have a Geometry component to render"));
  }
  Mesh* mesh = draw.mesh;
  if (mesh == nullptr) throw RenderingException(ObjectError(object, "'s Geometry does not have a Mesh"));
  Material* material = draw.material;
  if (override_material_ != nullptr) {
    if (!draw.internal) material = override_material_;
    if (InMousePass()) {
      if (mesh->GetMeshType() == MeshType::Lines) return;
      if (draw.gizmo_named) material = override_material_;
    }
  }
  if (material == nullptr) {
    throw RenderingException(
        ObjectError(object, "'s Mesh Renderer material does not have a shader program"));
  }
  ShaderProgram* shader = material->GetShaderProgram();
  if (shader == nullptr) {
    throw RenderingException(ObjectError(object, " does not have a suitable OpenGLShaderProgram"));
  }
  SetObjectId(*material, draw.uid);
  // Within a walk, objects in a row mostly share their program and mesh: the GPU copies found
  // for the previous draw serve again while the assets keep their versions.
  if (!walking_ || shader != last_shader_ || shader->GetVersion() != last_shader_version_) {
    last_gl_program_ = &resource_manager_.GetGLShaderProgram(*shader);
    last_shader_ = walking_ ? shader : nullptr;
    last_shader_version_ = shader->GetVersion();
  }
  GLShaderProgram& program = *last_gl_program_;
  if (!walking_ || mesh != last_mesh_ || mesh->GetVersion() != last_mesh_version_) {
    last_gl_mesh_ = &GpuMesh(*mesh);
    last_mesh_ = walking_ ? mesh : nullptr;
    last_mesh_version_ = mesh->GetVersion();
  }
  UniformPlan& plan = PlanFor(program);
  if (walking_ && plan.placed_by_matrices && Culled(draw.item, *mesh, *last_gl_mesh_)) return;
  SetUniforms(program, plan, *material);
  DrawMesh(*last_gl_mesh_);
}

bool GLRenderer::Culled(int32_t item, const Mesh& mesh, const GLMesh& gl_mesh) {
  if (item < 0 || static_cast<std::size_t>(item) >= draw_culls_.size()) {
    return OutsideView(gl_mesh);
  }
  CullEntry& entry = draw_culls_[static_cast<std::size_t>(item)];
  if (entry.epoch != cull_epoch_ || entry.mesh_uid != mesh.GetUID() ||
      entry.mesh_version != mesh.GetVersion()) {
    entry.outside = OutsideView(gl_mesh);
    entry.epoch = cull_epoch_;
    entry.mesh_uid = mesh.GetUID();
    entry.mesh_version = mesh.GetVersion();
  }
  return entry.outside;
}

bool GLRenderer::OutsideView(const GLMesh& mesh) const {
  if (!mesh.HasBounds()) return false;
  const glm::mat4& m = model_matrix_;
  // Only an affine placement keeps the box's points within the sphere placed below.
  if (m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) return false;
  const glm::vec3 centre = 0.5f * (mesh.GetBoundsMin() + mesh.GetBoundsMax());
  const float radius = 0.5f * glm::length(mesh.GetBoundsMax() - mesh.GetBoundsMin());
  const glm::vec3 placed(m * glm::vec4(centre, 1.0f));
  // The Frobenius norm of the linear part bounds how far it can carry a point of the sphere.
  const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  const float reach = radius * std::sqrt(glm::dot(c0, c0) + glm::dot(c1, c1) + glm::dot(c2, c2));
  if (!std::isfinite(reach) || !std::isfinite(placed.x + placed.y + placed.z)) return false;
  const glm::vec3 size = glm::abs(placed) + glm::vec3(reach);
  for (const ViewPlane& plane : view_planes_) {
    const float distance = glm::dot(plane.normal, placed) + plane.offset;
    // The GPU and this test both work in single precision: a thousandth of the magnitudes
    // involved is left unclaimed, thousands of times their rounding.
    const float slack = 1e-3f * (glm::dot(plane.magnitude, size) + std::abs(plane.offset));
    if (distance < -(reach * plane.size + slack)) return true;
  }
  return false;
}
