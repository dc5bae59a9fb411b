#include "opengl/gl_renderer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vec4.hpp>

#include "gl_check_error.h"
#include "logger.h"
#include "opengl/current_functions.h"
#include "opengl/gizmo_lines.h"
#include "opengl/gl_mesh.h"
#include "opengl/gl_shader_program.h"
#include "opengl/gl_texture_2d.h"
#include "opengl/render_error_log.h"
#include "properties/boolean_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "rendering_exception.h"
#include "resource/asset_manager.h"
#include "resource/blinn_phong_source.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "scene/components/camera.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/light.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane_collider.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

const char kCameraMesh[] = "__CameraMesh__";
const char kLightMesh[] = "__LightMesh__";
const char kColliderMesh[] = "__ColliderMesh__";
const char kGizmoMaterial[] = "Unlit Material";
const glm::vec3 kCameraColor(1.0f, 1.0f, 1.0f);
const glm::vec3 kColliderColor(0.13f, 0.7f, 0.3f);
constexpr int kCircleSteps = 100;
constexpr int kMaxLights = 4;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string ObjectError(const SceneObject& object, const char* text) {
  return object.GetName() + text;
}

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

// The rotation part of an affine matrix: its upper 3 x 3 orthonormalised column by column (scale
// and shear dropped), a reflection turned into a rotation; the identity when a column vanishes.
glm::mat4 RotationOf(const glm::mat4& m) {
  glm::vec3 x(m[0]);
  glm::vec3 y(m[1]);
  glm::vec3 z(m[2]);
  const float tiny = 1e-12f;
  if (glm::dot(x, x) < tiny) return glm::mat4(1.0f);
  x = glm::normalize(x);
  y -= glm::dot(x, y) * x;
  if (glm::dot(y, y) < tiny) return glm::mat4(1.0f);
  y = glm::normalize(y);
  z -= glm::dot(x, z) * x + glm::dot(y, z) * y;
  if (glm::dot(z, z) < tiny) return glm::mat4(1.0f);
  z = glm::normalize(z);
  if (glm::dot(glm::cross(x, y), z) < 0.0f) {
    x = -x;
    y = -y;
    z = -z;
  }
  glm::mat4 r(1.0f);
  r[0] = glm::vec4(x, 0.0f);
  r[1] = glm::vec4(y, 0.0f);
  r[2] = glm::vec4(z, 0.0f);
  return r;
}

// FNV-1a over the text.
uint64_t TextHash(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Whether the vertex stage is one of the built-in ones that set gl_Position to projection x view
// x model x (position, 1) and nothing else: the held Blinn-Phong source and the texts of
// "assets/default.vert", "assets/texture.vert" and "assets/internal/position.vert" as shipped.
// An edited copy of any of them is not recognised and is always drawn.
bool PlacedByMatrices(const std::string& vertex_source) {
  static const uint64_t shipped[] = {0x5af43fea146cf241ull, 0x25a1d554ef8269efull,
                                     0x3f74086de7b8166full};
  if (vertex_source == BlinnPhongSource::kVertex) return true;
  const uint64_t hash = TextHash(vertex_source);
  return std::find(std::begin(shipped), std::end(shipped), hash) != std::end(shipped);
}

glm::mat4 TranslationOf(const glm::mat4& m) {
  return glm::translate(glm::mat4(1.0f), glm::vec3(m[3]));
}

glm::vec3 Rgb(const ColorProperty& color) { return glm::vec3(color.Get()); }

// Rotation about the three axes by Euler angles in degrees, X applied first: Rz x Ry x Rx.
glm::mat4 EulerRotation(const glm::vec3& degrees) {
  const glm::mat4 identity(1.0f);
  const glm::mat4 rx = glm::rotate(identity, glm::radians(degrees.x), glm::vec3(1, 0, 0));
  const glm::mat4 ry = glm::rotate(identity, glm::radians(degrees.y), glm::vec3(0, 1, 0));
  const glm::mat4 rz = glm::rotate(identity, glm::radians(degrees.z), glm::vec3(0, 0, 1));
  return rz * ry * rx;
}

}  // namespace

// Saves model_matrix_ on model_stack_ for the guard's life and puts it back on every way out.
class GLRenderer::ModelMatrixGuard {
 public:
  explicit ModelMatrixGuard(GLRenderer& renderer) : renderer_(renderer) {
    renderer_.model_stack_.push_back(renderer_.model_matrix_);
  }
  ~ModelMatrixGuard() {
    renderer_.model_matrix_ = renderer_.model_stack_.back();
    renderer_.model_stack_.pop_back();
  }
  ModelMatrixGuard(const ModelMatrixGuard&) = delete;
  ModelMatrixGuard& operator=(const ModelMatrixGuard&) = delete;

 private:
  GLRenderer& renderer_;
};

GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() = default;

void GLRenderer::GlobalInitialize() {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  const auto text = [gl](GLenum name) {
    const GLubyte* value = gl->glGetString(name);
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
  };
  Debug::Log.WriteLine("OpenGL initialized: version " + text(GL_VERSION) + " GLSL " +
                           text(GL_SHADING_LANGUAGE_VERSION) + "\n",
                       Priority::Info);
  gl->glGetError();
}

void GLRenderer::Initialize() {}

void GLRenderer::ReleaseUnused() {
  freed_programs_.clear();
  resource_manager_.ReleaseUnused(&freed_programs_);
  for (uint64_t uid : freed_programs_) uniform_plans_.erase(uid);
}

void GLRenderer::Clear() {
  gl_ = CurrentFunctions();
  ReleaseUnused();
  gl_->glEnable(GL_MULTISAMPLE);
  gl_->glEnable(GL_DEPTH_TEST);
  gl_->glEnable(GL_BLEND);
  gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_->glEnable(GL_CULL_FACE);
  gl_->glCullFace(GL_BACK);
  gl_->glClearColor(0.0f, 0.0f, 0.2f, 0.0f);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::Setup(Scene& scene) {
  gl_ = CurrentFunctions();
  ReleaseUnused();
  lights_valid_ = false;
  asset_manager_ = &scene.GetAssetManager();
  switch (render_mode_) {
    case 2:
      gl_->glPointSize(3.0f);
      gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      break;
    case 1: gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    case 0: gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    default: break;
  }
  scene.RenderPrepass();
  point_lights_.clear();
  directional_lights_.clear();
  for (const LightEntry& entry : scene.GetLights()) {
    Light* light = entry.first->GetComponent<Light>(ComponentType::Light);
    if (dynamic_cast<PointLight*>(light) != nullptr) {
      point_lights_.push_back(entry);
    } else if (dynamic_cast<DirectionalLight*>(light) != nullptr) {
      directional_lights_.push_back(entry);
    }
  }
}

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

void GLRenderer::SetObjectId(Material& material, uint64_t uid) {
  GroupProperty* inputs = material.GetInputs();
  if (object_id_layout_ != inputs->GetLayout()) {
    object_id_input_ = dynamic_cast<IntProperty*>(inputs->GetProperty("object_id"));
    object_id_layout_ = inputs->GetLayout();
  }
  if (object_id_input_ != nullptr) {
    object_id_input_->Set(static_cast<int>(static_cast<int32_t>(uid & 0xFFFFFFFFu)));
  }
}

GLRenderer::UniformPlan& GLRenderer::PlanFor(const GLShaderProgram& program) {
  // Plans are never erased, so the one found last stays where it is.
  if (last_plan_ == nullptr || last_plan_uid_ != program.GetUID()) {
    last_plan_ = &uniform_plans_[program.GetUID()];
    last_plan_uid_ = program.GetUID();
  }
  UniformPlan& plan = *last_plan_;
  if (plan.program == program.GetProgram() && plan.version == program.GetVersion() &&
      plan.program != 0) {
    return plan;
  }
  static const std::set<std::string> builtins = ShaderProgram::BuiltinUniforms();
  static const std::map<std::string, UniformPlan::Source> renderer_filled = {
      {"model_matrix", UniformPlan::Source::ModelMatrix},
      {"view_matrix", UniformPlan::Source::ViewMatrix},
      {"projection_matrix", UniformPlan::Source::ProjectionMatrix},
      {"screen_width", UniformPlan::Source::ScreenWidth},
      {"screen_height", UniformPlan::Source::ScreenHeight},
      {"object_id", UniformPlan::Source::ObjectId},
  };
  plan = UniformPlan();
  plan.program = program.GetProgram();
  plan.version = program.GetVersion();
  plan.placed_by_matrices = program.GetShaderSource(ShaderType::Geometry).empty() &&
                            PlacedByMatrices(program.GetShaderSource(ShaderType::Vertex));
  for (const auto& uniform : program.GetUniformLocations()) {
    if (uniform.second.location < 0) continue;
    UniformPlan::Source source = UniformPlan::Source::Material;
    if (builtins.count(uniform.first) > 0) {
      auto filled = renderer_filled.find(uniform.first);
      if (filled == renderer_filled.end()) continue;  // light arrays and spot lights
      source = filled->second;
    }
    UniformPlan::Entry entry;
    entry.name = uniform.first;
    entry.location = uniform.second.location;
    entry.type = uniform.second.type;
    entry.source = source;
    switch (source) {
      case UniformPlan::Source::ModelMatrix:
        plan.has_model = true;
        plan.model = entry;
        break;
      case UniformPlan::Source::ViewMatrix:
      case UniformPlan::Source::ProjectionMatrix:
      case UniformPlan::Source::ScreenWidth:
      case UniformPlan::Source::ScreenHeight: plan.view_entries.push_back(entry); break;
      case UniformPlan::Source::ObjectId:
      case UniformPlan::Source::Material: plan.entries.push_back(entry); break;
    }
  }
  static const char* const dir_names[4] = {"dir_light_diffuse", "dir_light_specular",
                                           "dir_light_ambient", "dir_light_direction"};
  static const char* const point_names[7] = {
      "point_light_diffuse",     "point_light_specular",     "point_light_ambient",
      "point_light_position",    "point_light_atten_const",  "point_light_atten_linear",
      "point_light_atten_quad"};
  for (int i = 0; i < 4; ++i) plan.dir_light_locations[i] = program.GetUniformLocation(dir_names[i]);
  for (int i = 0; i < 7; ++i) {
    plan.point_light_locations[i] = program.GetUniformLocation(point_names[i]);
  }
  for (int32_t location : plan.dir_light_locations) plan.uses_lights |= location >= 0;
  for (int32_t location : plan.point_light_locations) plan.uses_lights |= location >= 0;
  return plan;
}

namespace {

// The material input an entry uploads from: the child of that name if its class suits the
// entry's type (an integer for the object id), else null.
Property* MatchingInput(const GroupProperty& inputs, const std::string& name,
                        ShaderInputType type, bool object_id) {
  Property* input = inputs.GetProperty(name);
  if (input == nullptr) return nullptr;
  if (object_id) return dynamic_cast<IntProperty*>(input);
  switch (type) {
    case ShaderInputType::Float:
    case ShaderInputType::Double: return dynamic_cast<DoubleProperty*>(input);
    case ShaderInputType::Vec3: return dynamic_cast<Vec3Property*>(input);
    case ShaderInputType::Bool: return dynamic_cast<BooleanProperty*>(input);
    case ShaderInputType::Texture2D: return dynamic_cast<ResourceProperty<Texture>*>(input);
    case ShaderInputType::ColorRGB:
    case ShaderInputType::ColorRGBA: return dynamic_cast<ColorProperty*>(input);
    default: return nullptr;  // vec4, matrices, double vectors, integers: not uploaded
  }
}

// Whether the value differs from what the entry last sent; records it when it does.
template <typename Entry>
bool Changed(Entry& entry, const void* value, std::size_t bytes) {
  if (entry.uploaded && std::memcmp(entry.last, value, bytes) == 0) return false;
  std::memcpy(entry.last, value, bytes);
  entry.uploaded = true;
  return true;
}

}  // namespace

void GLRenderer::SetUniforms(GLShaderProgram& program, Material& material) {
  SetUniforms(program, PlanFor(program), material);
}

void GLRenderer::SetUniforms(GLShaderProgram& program, UniformPlan& plan, Material& material) {
  // Called from a walk or on its own; outside a walk the context may have changed since.
  if (!walking_) gl_ = CurrentFunctions();
  // Within a walk only this renderer changes the current program, so a repeat is not sent.
  if (!walking_ || current_program_ != program.GetProgram()) {
    gl_->glUseProgram(program.GetProgram());
    current_program_ = program.GetProgram();
  }
  // The view, projection and screen size of a walk are compared with what the program holds on
  // its first upload of the walk only.
  const bool view_held = walking_ && plan.view_walk == walk_serial_;
  plan.view_walk = walking_ ? walk_serial_ : 0;
  if (!view_held) {
    for (UniformPlan::Entry& entry : plan.view_entries) {
      const GLint location = entry.location;
      switch (entry.source) {
        case UniformPlan::Source::ViewMatrix:
          if (Changed(entry, glm::value_ptr(view_matrix_), sizeof(glm::mat4))) {
            gl_->glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(view_matrix_));
          }
          break;
        case UniformPlan::Source::ProjectionMatrix:
          if (Changed(entry, glm::value_ptr(projection_matrix_), sizeof(glm::mat4))) {
            gl_->glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(projection_matrix_));
          }
          break;
        case UniformPlan::Source::ScreenWidth:
          if (Changed(entry, &screen_size_.x, sizeof(float))) {
            gl_->glUniform1f(location, screen_size_.x);
          }
          break;
        case UniformPlan::Source::ScreenHeight:
          if (Changed(entry, &screen_size_.y, sizeof(float))) {
            gl_->glUniform1f(location, screen_size_.y);
          }
          break;
        default: break;
      }
    }
  }
  if (plan.has_model && Changed(plan.model, glm::value_ptr(model_matrix_), sizeof(glm::mat4))) {
    gl_->glUniformMatrix4fv(plan.model.location, 1, GL_FALSE, glm::value_ptr(model_matrix_));
  }
  GroupProperty* inputs = material.GetInputs();
  GLint texture_unit = 0;
  for (UniformPlan::Entry& entry : plan.entries) {
    const GLint location = entry.location;
    // Objects mostly share their materials, so the input found for the group's present list of
    // children is kept, already checked to be of the class the entry's type needs.
    if (entry.input_layout != inputs->GetLayout()) {
      entry.input = MatchingInput(*inputs, entry.name, entry.type,
                                  entry.source == UniformPlan::Source::ObjectId);
      entry.input_layout = inputs->GetLayout();
    }
    Property* input = entry.input;
    if (input == nullptr) continue;
    if (entry.source == UniformPlan::Source::ObjectId) {
      const GLint value = static_cast<IntProperty*>(input)->Get();
      if (Changed(entry, &value, sizeof value)) gl_->glUniform1i(location, value);
      continue;
    }
    switch (entry.type) {
      case ShaderInputType::Float: {
        const float value = static_cast<float>(static_cast<DoubleProperty*>(input)->Get());
        if (Changed(entry, &value, sizeof value)) gl_->glUniform1f(location, value);
        break;
      }
      case ShaderInputType::Double: {
        const double value = static_cast<DoubleProperty*>(input)->Get();
        if (Changed(entry, &value, sizeof value)) gl_->glUniform1d(location, value);
        break;
      }
      case ShaderInputType::Vec3: {
        const glm::vec3 v = static_cast<Vec3Property*>(input)->Get();
        if (Changed(entry, glm::value_ptr(v), sizeof v)) gl_->glUniform3f(location, v.x, v.y, v.z);
        break;
      }
      case ShaderInputType::Bool: {
        const GLint value = static_cast<BooleanProperty*>(input)->Get() ? 1 : 0;
        if (Changed(entry, &value, sizeof value)) gl_->glUniform1i(location, value);
        break;
      }
      case ShaderInputType::Texture2D: {
        if (Changed(entry, &texture_unit, sizeof texture_unit)) {
          gl_->glUniform1i(location, texture_unit);
        }
        // Bindings are context state, not program state: bound for every draw.
        const GLenum unit = GL_TEXTURE0 + static_cast<GLenum>(texture_unit);
        if (Texture* texture = static_cast<ResourceProperty<Texture>*>(input)->Get()) {
          resource_manager_.GetGLTexture2D(*texture).Bind(unit);
        } else if (default_texture_ != nullptr) {
          resource_manager_.GetGLTexture2D(*default_texture_).Bind(unit);
        }
        ++texture_unit;
        break;
      }
      case ShaderInputType::ColorRGB: {
        const glm::vec4 c = static_cast<ColorProperty*>(input)->Get();
        if (Changed(entry, glm::value_ptr(c), 3 * sizeof(float))) {
          gl_->glUniform3fv(location, 1, glm::value_ptr(c));
        }
        break;
      }
      case ShaderInputType::ColorRGBA: {
        const glm::vec4 c = static_cast<ColorProperty*>(input)->Get();
        if (Changed(entry, glm::value_ptr(c), sizeof c)) {
          gl_->glUniform4fv(location, 1, glm::value_ptr(c));
        }
        break;
      }
      default: break;
    }
  }
  UploadLights(plan);
  // A walk looks for errors after its drawing; on its own the upload does here, gl_ being the
  // current context's.
  if (!walking_) GLCheckErrorWith(*gl_);
}

const GLRenderer::LightArrays& GLRenderer::CurrentLights() {
  if (walking_ && lights_valid_) return lights_;
  lights_ = LightArrays();
  int slot = 0;
  for (const LightEntry& entry : directional_lights_) {
    if (slot == kMaxLights) break;
    if (!entry.first->IsEnabled()) continue;
    auto* light = entry.first->GetComponent<Light>(ComponentType::Light);
    if (light == nullptr) continue;
    lights_.directional[0][slot] = Rgb(light->diffuse_);
    lights_.directional[1][slot] = Rgb(light->specular_);
    lights_.directional[2][slot] = Rgb(light->ambient_);
    lights_.directional[3][slot] =
        glm::vec3(view_matrix_ * entry.second * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f));
    ++slot;
  }
  slot = 0;
  for (const LightEntry& entry : point_lights_) {
    if (slot == kMaxLights) break;
    if (!entry.first->IsEnabled()) continue;
    auto* light = entry.first->GetComponent<PointLight>(ComponentType::Light);
    if (light == nullptr) continue;
    lights_.point[0][slot] = Rgb(light->diffuse_);
    lights_.point[1][slot] = Rgb(light->specular_);
    lights_.point[2][slot] = Rgb(light->ambient_);
    lights_.point[3][slot] =
        glm::vec3(view_matrix_ * entry.second * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    lights_.attenuation[0][slot] = static_cast<float>(light->const_atten_.Get());
    lights_.attenuation[1][slot] = static_cast<float>(light->linear_atten_.Get());
    lights_.attenuation[2][slot] = static_cast<float>(light->quad_atten_.Get());
    ++slot;
  }
  lights_valid_ = walking_;
  return lights_;
}

void GLRenderer::UploadLights(UniformPlan& plan) {
  if (!plan.uses_lights) return;
  // Within a walk the arrays stay the same, so a program holds them after its first upload.
  if (walking_ && plan.lights_walk == walk_serial_) return;
  plan.lights_walk = walking_ ? walk_serial_ : 0;
  const LightArrays& lights = CurrentLights();
  if (plan.lights_uploaded && std::memcmp(&plan.last_lights, &lights, sizeof lights) == 0) return;
  plan.last_lights = lights;
  plan.lights_uploaded = true;
  for (int i = 0; i < 4; ++i) {
    if (plan.dir_light_locations[i] >= 0) {
      gl_->glUniform3fv(plan.dir_light_locations[i], kMaxLights,
                        glm::value_ptr(lights.directional[i][0]));
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (plan.point_light_locations[i] >= 0) {
      gl_->glUniform3fv(plan.point_light_locations[i], kMaxLights,
                        glm::value_ptr(lights.point[i][0]));
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (plan.point_light_locations[4 + i] >= 0) {
      gl_->glUniform1fv(plan.point_light_locations[4 + i], kMaxLights, lights.attenuation[i]);
    }
  }
}

// Particles and gizmos.

void GLRenderer::Render(SceneObject& object, ParticleSystem& particle_system) {
  ModelMatrixGuard guard(*this);
  auto* geometry = object.GetComponent<Geometry>(ComponentType::Geometry);
  if (geometry == nullptr) {
    throw RenderingException(
        ObjectError(object, " does not have a Geometry component to render"));
  }
  Mesh* mesh = geometry->GetMesh();
  if (mesh == nullptr) throw RenderingException(ObjectError(object, "'s Geometry does not have a Mesh"));
  // In picking and highlight passes a particle belongs to its emitter: it is drawn with the
  // override and the emitter's uid, so a pick on it names the emitter.
  const bool mouse_pass = InMousePass();
  Material* material = mouse_pass ? override_material_ : particle_system.material_.Get();
  if (material == nullptr) {
    throw RenderingException(
        ObjectError(object, "'s Mesh Renderer material does not have a shader program"));
  }
  ShaderProgram* shader = material->GetShaderProgram();
  if (shader == nullptr) {
    throw RenderingException(ObjectError(object, " does not have a suitable OpenGLShaderProgram"));
  }
  if (mouse_pass) {
    if (mesh->GetMeshType() == MeshType::Lines) return;
    SetObjectId(*material, object.GetUID());
  }
  const std::vector<Particle*> particles = particle_system.GetParticles();
  if (particles.empty()) return;
  GLShaderProgram& program = resource_manager_.GetGLShaderProgram(*shader);
  const GLMesh& gl_mesh = GpuMesh(*mesh);
  for (const Particle* particle : particles) {
    model_matrix_ =
        glm::translate(glm::mat4(1.0f), particle->position) * EulerRotation(particle->rotation);
    SetUniforms(program, *material);
    DrawMesh(gl_mesh);
  }
}

glm::mat4 GLRenderer::RigidPlacement() const {
  return TranslationOf(model_matrix_) * RotationOf(model_matrix_);
}

Mesh& GLRenderer::GizmoMesh(const std::string& name) {
  if (asset_manager_ == nullptr) {
    throw RenderingException("Gizmo mesh " + name + " needs a scene: Setup was not called");
  }
  Mesh* mesh = asset_manager_->CreateMesh(name, MeshType::Lines, true, true);
  if (mesh == nullptr) mesh = asset_manager_->GetMesh(name);
  if (mesh == nullptr) throw RenderingException("Gizmo mesh " + name + " does not exist.");
  return *mesh;
}

Material& GLRenderer::GizmoMaterial(const glm::vec3& color) {
  Material* material = asset_manager_->GetMaterial(kGizmoMaterial);
  if (material == nullptr) {
    throw RenderingException(std::string(kGizmoMaterial) + " does not exist.");
  }
  if (material->GetShaderProgram() == nullptr) {
    throw RenderingException(std::string(kGizmoMaterial) + " does not have a shader program.");
  }
  SetChildValue(material->GetInputs(), "Color", color);
  return *material;
}

void GLRenderer::DrawGizmo(Mesh& mesh, Material& material) {
  SetUniforms(resource_manager_.GetGLShaderProgram(*material.GetShaderProgram()), material);
  DrawMesh(GpuMesh(mesh));
}

void GLRenderer::Render(SceneObject&, Camera& camera) {
  if (InMousePass()) return;  // line gizmos never reach the picking buffer
  ModelMatrixGuard guard(*this);
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kCameraMesh);
  const int height = camera.render_height_.Get();
  // A camera without height gets a square frustum rather than an infinite one.
  const float aspect = height > 0 ? static_cast<float>(static_cast<double>(
                                        camera.render_width_.Get()) / height)
                                  : 1.0f;
  mesh.SetPositions(GizmoLines::Camera(aspect));
  DrawGizmo(mesh, GizmoMaterial(kCameraColor));
}

void GLRenderer::Render(SceneObject&, PointLight& light) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kLightMesh);
  mesh.SetPositions(GizmoLines::PointLight());
  DrawGizmo(mesh, GizmoMaterial(Rgb(light.diffuse_)));
}

void GLRenderer::Render(SceneObject&, DirectionalLight& light) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  const glm::mat4 world = model_matrix_;
  Mesh& mesh = GizmoMesh(kLightMesh);
  mesh.SetPositions(GizmoLines::DirectionalLightArrow());
  Material& material = GizmoMaterial(Rgb(light.diffuse_));
  GLShaderProgram& program = resource_manager_.GetGLShaderProgram(*material.GetShaderProgram());
  const GLMesh& gl_mesh = GpuMesh(mesh);
  const glm::mat4 identity(1.0f);
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const glm::mat4 placements[4] = {
      glm::rotate(identity, glm::radians(90.0f), up),
      glm::translate(identity, glm::vec3(0.0f, 0.0f, -0.2f)),
      glm::rotate(glm::translate(identity, glm::vec3(0.17320508f, 0.0f, 0.1f)),
                  glm::radians(60.0f), up),
      glm::rotate(glm::translate(identity, glm::vec3(-0.17320508f, 0.0f, 0.1f)),
                  glm::radians(-60.0f), up),
  };
  for (const glm::mat4& placement : placements) {
    model_matrix_ = world * placement;
    SetUniforms(program, material);
    DrawMesh(gl_mesh);
  }
}

void GLRenderer::Render(SceneObject&, SphereCollider& collider) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  const glm::mat4 world = model_matrix_;
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kColliderMesh);
  const float radius = static_cast<float>(collider.radius_.Get());
  mesh.SetPositions(GizmoLines::ThreeCircles(radius, kCircleSteps));
  Material& material = GizmoMaterial(kColliderColor);
  DrawGizmo(mesh, material);
  // The outline circle faces the viewer whatever the object's rotation.
  mesh.SetPositions(GizmoLines::Circle(radius, kCircleSteps));
  model_matrix_ = TranslationOf(world) * glm::transpose(RotationOf(view_matrix_));
  DrawGizmo(mesh, material);
}

void GLRenderer::Render(SceneObject&, PlaneCollider& collider) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kColliderMesh);
  mesh.SetPositions(GizmoLines::PlaneCollider(static_cast<float>(collider.width_.Get()),
                                              static_cast<float>(collider.height_.Get())));
  DrawGizmo(mesh, GizmoMaterial(kColliderColor));
}
