#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "opengl/gl_resource_manager.h"
#include "opengl/renderer.h"
#include "resource/shader_program.h"

class AssetManager;
class Camera;
class DirectionalLight;
class Geometry;
class GLMesh;
class GLShaderProgram;
class IntProperty;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class PlaneCollider;
class PointLight;
class Property;
class QOpenGLFunctions_4_0_Core;
class SphereCollider;
class Transform;

// The OpenGL renderer: walks a scene object tree with a stack of model matrices, draws mesh
// renderers with their material (or the override), particles with their emitter's geometry,
// and line gizmos for cameras, lights and colliders, uploading built-in, material and light
// uniforms before every draw.
//
// Each renderer owns its cache of GPU copies. Clear and Setup first free the copies of assets
// destroyed since the last paint, with the paint's context current. Within a walk, a mesh whose
// program is one of the built-in ones that place vertices by the model, view and projection
// matrices alone, and whose box lies wholly outside the view volume, is not drawn: it would give
// no fragment. `model_stack_` is empty between tree walks: every push is popped on every
// way out, also when a RenderingException leaves a component's drawing. Passes whose override
// material's name begins with "_mouse" (picking and highlight) draw only solid surfaces that
// belong to an object, so that every non-zero pick names a drawn object: line meshes and line
// gizmos are skipped, and particles are drawn with the override and their emitter's uid. GUI
// thread only.
class GLRenderer : public Renderer {
 public:
  // A light object with its world matrix, as the scene's render prepass lists it.
  using LightEntry = std::pair<SceneObject*, glm::mat4>;

  GLRenderer();
  ~GLRenderer() override;

  // Logs the OpenGL and GLSL versions once the process's first context is current.
  static void GlobalInitialize();

  void Initialize() override;
  // Frees what the cache holds for assets destroyed since, and the upload plans of the programs
  // freed; Clear and Setup start with it. Needs the paint's context current.
  void ReleaseUnused();
  void Clear() override;
  void Setup(Scene& scene) override;
  void RenderNode(SceneObject& node, const glm::mat4& view, const glm::mat4& projection,
                  const glm::vec2& screen) override;

  // Draws one object's components (unless the name filter excludes it), then its enabled
  // children. A RenderingException of a component is logged and ends that object's components.
  void Render(SceneObject& object);
  void Render(SceneObject& object, MeshRenderer& mesh_renderer);
  void Render(SceneObject& object, ParticleSystem& particle_system);
  void Render(SceneObject& object, Camera& camera);
  void Render(SceneObject& object, PointLight& light);
  void Render(SceneObject& object, DirectionalLight& light);
  void Render(SceneObject& object, SphereCollider& collider);
  void Render(SceneObject& object, PlaneCollider& collider);

  // Makes program current and uploads its uniforms for one draw: the view, projection and screen
  // size, the model matrix, the material inputs and object id in ascending name order, then the
  // directional and point light arrays.
  void SetUniforms(GLShaderProgram& program, Material& material);

  const std::deque<glm::mat4>& GetModelStack() const { return model_stack_; }
  const glm::mat4& GetModelMatrix() const { return model_matrix_; }
  const std::vector<LightEntry>& GetPointLights() const { return point_lights_; }
  const std::vector<LightEntry>& GetDirectionalLights() const { return directional_lights_; }
  GLResourceManager& GetResourceManager() { return resource_manager_; }
  // How many times the draw list was made: once per tree and per change of its shape or
  // components, not per pass.
  uint64_t GetDrawListBuilds() const { return draw_list_builds_; }

 private:
  // The light arrays of one upload: directional diffuse, specular, ambient and direction; point
  // diffuse, specular, ambient and position; point constant, linear and quadratic attenuation.
  // Slots of absent lights are zero.
  struct LightArrays {
    glm::vec3 directional[4][4];
    glm::vec3 point[4][4];
    float attenuation[3][4];
  };

  // What one upload needs of a program copy, in the order SetUniforms walks it, and the values
  // last uploaded into that program object. A renderer's program copies are its own, so their
  // uniform state changes only through these uploads and a value equal to the last one is not
  // sent again. Rebuilt, caches emptied, when the copy's GL program object or version changes.
  struct UniformPlan {
    // How an entry is filled: from the material input of its name or by the renderer.
    enum class Source : int32_t {
      Material,
      ModelMatrix,
      ViewMatrix,
      ProjectionMatrix,
      ScreenWidth,
      ScreenHeight,
      ObjectId,
    };
    struct Entry {
      std::string name;
      int32_t location;
      ShaderInputType type;
      Source source;
      bool uploaded = false;  // `last` holds the value in the program
      float last[16] = {};    // raw bits of the last value (a double takes two floats)
      // The material input of that name and a suitable class, as found in the input group whose
      // layout is `input_layout` (0: not looked up yet).
      uint64_t input_layout = 0;
      Property* input = nullptr;
    };
    unsigned int program = 0;
    uint64_t version = 0;
    // Negative locations are left out: the view, projection and screen size entries; the model
    // matrix's, if the program has one; the material inputs and object id, by ascending name.
    std::vector<Entry> view_entries;
    bool has_model = false;
    Entry model;
    std::vector<Entry> entries;
    bool uses_lights = false;  // whether any light array location is non-negative
    int32_t dir_light_locations[4] = {-1, -1, -1, -1};
    int32_t point_light_locations[7] = {-1, -1, -1, -1, -1, -1, -1};
    bool lights_uploaded = false;
    LightArrays last_lights = {};
    uint64_t lights_walk = 0;  // the walk whose light arrays were uploaded last, 0: none
    // The walk whose view, projection and screen size the program was given, 0: none. They
    // stay the same during a walk, so only the first upload of a walk compares them.
    uint64_t view_walk = 0;
    // Whether the program puts each vertex at projection x view x model x position, with no
    // later stage, so that a mesh whose box lies outside the view volume draws nothing.
    bool placed_by_matrices = false;
  };
  // Restores model_matrix_ from model_stack_ when a drawing operation ends, also by a throw.
  class ModelMatrixGuard;

  // One object of a walk in pre-order, with what its drawing reads, so that a pass goes through
  // one compact array instead of the objects and components spread over the heap. The list holds
  // a whole tree, from its top object down, disabled objects included, so that a walk from any
  // node in it is the node's subtree, one range of the list, less the subtrees of the disabled
  // objects in it. It is made again when the walk is over another tree or
  // SceneObject::tree_serial_ has changed (which names and internal flags advance too). The
  // enabled flags and the assets the mesh renderers and geometries refer to are read again when
  // their serials say they may have changed (see RefreshDrawItems); matrices, settings and the
  // components of the rarer kinds are read through the pointers on every pass.
  struct DrawItem {
    SceneObject* object;
    uint64_t uid;
    const Transform* transform;
    MeshRenderer* mesh_renderer;  // null: none
    Geometry* geometry;           // null: none
    Material* material;           // the mesh renderer's, if there is one
    Mesh* mesh;                   // the geometry's, if there is one
    int32_t parent;               // the item of the parent object; -1 for the top
    int32_t extras;               // index into draw_extras_; -1: nothing else to draw
    int32_t end;                  // the item after the object's subtree
    bool enabled;                 // the object's flag
    bool internal;                // the object's internal flag
    bool gizmo_named;             // whether the object's name begins with "_gizmo"
  };
  // What a mesh renderer's draw reads of its object, from a draw item or from the object.
  struct MeshDraw {
    SceneObject* object;
    uint64_t uid;
    Material* material;  // the mesh renderer's
    Geometry* geometry;  // null: none
    Mesh* mesh;          // the geometry's
    bool internal;
    bool gizmo_named;
    int32_t item;  // the object's index in the draw list, -1 when drawn from outside the list
  };
  // The rarer components of an item.
  struct DrawExtras {
    ParticleSystem* particles;
    Camera* camera;
    PointLight* point_light;
    DirectionalLight* directional_light;
    SphereCollider* sphere_collider;
    PlaneCollider* plane_collider;
  };
  void BuildDrawList(SceneObject& top);
  // Reads again what the draw items keep of flags and references that changed since they were
  // read: the enabled flags named in SceneObject's log of changes (all of them when the log no
  // longer reaches back that far), and every reference when any resource property changed.
  void RefreshDrawItems();
  // Whether the item's object name begins with name_filter_, kept per item for the last
  // non-empty filter while the list stays the same.
  bool PassesNameFilter(std::size_t item);
  // What Render(SceneObject&) draws of one object, from its item, the list's item `index`.
  void DrawItemComponents(const DrawItem& item, int32_t index);
  void DrawMeshRenderer(const MeshDraw& draw);
  // SetUniforms with the program's plan already found.
  void SetUniforms(GLShaderProgram& program, UniformPlan& plan, Material& material);
  // OutsideView for the mesh of the draw list's item `item` (or of no item, -1), whose asset is
  // `mesh`; the answer for an item is kept while its world matrix, the view volume and the
  // mesh's version stay the same.
  bool Culled(int32_t item, const Mesh& mesh, const GLMesh& gl_mesh);

  UniformPlan& PlanFor(const GLShaderProgram& program);
  // The light arrays for the current view; computed once per walk, and afresh for every upload
  // made outside a walk.
  const LightArrays& CurrentLights();
  void UploadLights(UniformPlan& plan);
  // Sets the integer input "object_id" of the material, if it has one, to the uid's low bits.
  void SetObjectId(Material& material, uint64_t uid);
  // Whether the override is a picking or highlight material (its name begins with "_mouse").
  bool InMousePass() const;
  // The gizmo mesh of that name in asset_manager_, created on first use.
  Mesh& GizmoMesh(const std::string& name);
  // "Unlit Material" with its "Color" input set, ready to draw with.
  Material& GizmoMaterial(const glm::vec3& color);
  void DrawGizmo(Mesh& mesh, Material& material);
  // Whether every position of the mesh, placed by model_matrix_, lies outside one plane of the
  // present walk's view volume by more than rounding can account for.
  bool OutsideView(const GLMesh& mesh) const;
  // The GPU copy of a mesh, made or brought up to date first if need be.
  const GLMesh& GpuMesh(Mesh& mesh);
  // Draws a GPU mesh; within a walk its vertex array stays bound until the walk ends.
  void DrawMesh(const GLMesh& mesh);
  // The object's world translation times its world rotation (scale and shear dropped).
  glm::mat4 RigidPlacement() const;

  AssetManager* asset_manager_ = nullptr;
  GLResourceManager resource_manager_;
  std::deque<glm::mat4> model_stack_;
  glm::mat4 model_matrix_{1.0f};
  glm::mat4 view_matrix_{1.0f};
  glm::mat4 projection_matrix_{1.0f};
  glm::vec2 screen_size_{0.0f, 0.0f};
  // The six planes of the present walk's view volume in world space, from projection x view: a
  // point p is inside a plane when dot(normal, p) + offset >= 0. `magnitude` holds the normal's
  // absolute values, `size` its length.
  struct ViewPlane {
    glm::vec3 normal{0.0f};
    float offset = 0.0f;
    glm::vec3 magnitude{0.0f};
    float size = 0.0f;
  };
  ViewPlane view_planes_[6];
  // The matrices view_planes_ were made of, once made.
  bool view_planes_known_ = false;
  glm::mat4 planes_view_{1.0f};
  glm::mat4 planes_projection_{1.0f};
  std::vector<LightEntry> point_lights_;
  std::vector<LightEntry> directional_lights_;

  // Functions of the context current during the present frame entry point; not owned.
  QOpenGLFunctions_4_0_Core* gl_ = nullptr;
  // Set while RenderNode walks a tree, so that gl_ is known to belong to the current context.
  bool walking_ = false;
  // The program made current last during the present walk; 0 when not known.
  unsigned int current_program_ = 0;
  // The vertex array bound during the present walk, when known.
  unsigned int bound_vertex_array_ = 0;
  bool bound_vertex_array_known_ = false;
  // Counts the walks; names the present one while walking_ is set.
  uint64_t walk_serial_ = 0;
  // lights_ holds the arrays of the present walk.
  bool lights_valid_ = false;
  LightArrays lights_ = {};
  // The "object_id" input found in the input group of that layout (0: none looked up yet).
  uint64_t object_id_layout_ = 0;
  IntProperty* object_id_input_ = nullptr;
  // Keyed by the program copy's uid, which is never reused.
  std::unordered_map<uint64_t, UniformPlan> uniform_plans_;
  std::vector<uint64_t> freed_programs_;  // scratch of ReleaseUnused
  // The GPU copies of the program and mesh of the present walk's last mesh draw, and the
  // versions of the assets they were found for; null outside a walk.
  const ShaderProgram* last_shader_ = nullptr;
  uint64_t last_shader_version_ = 0;
  GLShaderProgram* last_gl_program_ = nullptr;
  const Mesh* last_mesh_ = nullptr;
  uint64_t last_mesh_version_ = 0;
  const GLMesh* last_gl_mesh_ = nullptr;
  // The plan found last, for draws in a row with the same program (0: none).
  uint64_t last_plan_uid_ = 0;
  UniformPlan* last_plan_ = nullptr;

  // The draw list, the node it starts at and the serial it was made at.
  std::vector<DrawItem> draw_list_;
  std::vector<DrawExtras> draw_extras_;
  // The world matrix of every item, made at Transform::matrix_serial_ draw_worlds_serial_.
  std::vector<glm::mat4> draw_worlds_;
  bool draw_worlds_valid_ = false;
  uint64_t draw_worlds_serial_ = 0;
  std::unordered_map<const SceneObject*, int32_t> draw_index_;  // the item of every object
  const SceneObject* draw_list_top_ = nullptr;
  uint64_t draw_list_serial_ = 0;
  uint64_t draw_list_builds_ = 0;
  // The SceneObject::enabled_serial_ and ResourcePropertyBase::reference_serial_ the items'
  // flags and references were read at.
  uint64_t draw_enabled_serial_ = 0;
  uint64_t draw_references_serial_ = 0;
  // Per item, whether its name begins with filter_of_matches_ (valid while the flag is set).
  std::vector<bool> filter_matches_;
  std::string filter_of_matches_;
  bool filter_matches_valid_ = false;
  // Whether an item's mesh lies outside the view volume, as found at cull_epoch_ `epoch` for
  // the mesh asset of that uid and version. The epoch advances whenever the list, its world
  // matrices or the view volume change, which leaves every kept answer stale at once.
  struct CullEntry {
    uint64_t epoch = 0;
    uint64_t mesh_uid = 0;
    uint64_t mesh_version = 0;
    bool outside = false;
  };
  std::vector<CullEntry> draw_culls_;
  uint64_t cull_epoch_ = 1;
};
