/*
 * Builds a manipulation gizmo from internal scene objects and turns drags on its parts into edits
 * of the selected object's Transform. InitializeGizmos creates the parts, nests them under one
 * Manipulator and records, for every uid in each part's subtree, the part itself and its axis or
 * plane. SetTransforms must run before each paint: the Begin calls read the frame and ring axes it
 * leaves. A drag is one Begin call with the picked uid, then repeated ObjectTranslated,
 * ObjectRotated or ObjectScaled calls, then ManipulationDone to reset the clubs and the
 * manipulating flag.
 */
#include "gizmomanager/gizmo_manager.h"

#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "rotator.h"
#include "scaler.h"
#include "scene/components/mesh_renderer.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "translator.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <cassert>
#include <cmath>
#include <string>

namespace {

// Unit world axes; index 0, 1, 2 (X, Y, Z) also selects the arrow, ring, club and colour of that
// axis.
const glm::vec3 kAxes[3] = {glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                            glm::vec3(0.0f, 0.0f, 1.0f)};
// Single-precision 0.4: the gizmo spans this share of the object's view distance.
constexpr float kSizeFactor = 0.4f;

bool IsFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads the 16 floats of the column-major matrix in place; any NaN or infinity makes it false.
bool IsFinite(const glm::mat4& m) {
  const float* values = glm::value_ptr(m);
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// The parent's world matrix times the local matrix, so the local transform applies first.
glm::mat4 WorldMatrix(const SceneObject& object) {
  return object.GetParentWorldMatrix() * object.GetTransform()->GetMatrix();
}

// Sets the material of every mesh renderer in the subtree.
void SetMaterial(SceneObject& object, Material* material) {
  if (auto* renderer = object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer))
    renderer->material_.Set(material);
  // Recursing reaches every descendant, so a part built of several meshes takes one colour.
  for (SceneObject* child : object.GetChildren()) SetMaterial(*child, material);
}

// A null pointer leaves that component as it is; the arrows, for example, only get a rotation
// here.
void Place(SceneObject& object, const glm::vec3* translation, const glm::vec3* rotation,
           const glm::vec3* scale) {
  Transform* transform = object.GetTransform();
  if (translation != nullptr) transform->translation_.Set(*translation);
  if (rotation != nullptr) transform->rotation_.Set(*rotation);
  if (scale != nullptr) transform->scale_.Set(*scale);
}

// The assert vanishes under NDEBUG, and a missing material is then returned as null.
Material* BuiltInMaterial(AssetManager& assets, const std::string& name) {
  Material* material = assets.GetMaterial(name);
  assert(material != nullptr);
  return material;
}

}  // namespace

GizmoManager::GizmoManager()
    : translator_(std::make_unique<Translator>()),
      rotator_(std::make_unique<Rotator>()),
      scaler_(std::make_unique<Scaler>()) {
  // Set once per manager; InitializeGizmos does not reset it.
  rotator_->SetLinearFactor(0.001f);
}

GizmoManager::~GizmoManager() = default;

// operator[] overwrites, so registering again replaces the value for the whole subtree;
// SetTransforms relies on this to refresh rotation axes each frame.
template <typename Value>
void GizmoManager::Register(std::unordered_map<uint64_t, Value>& map, SceneObject& object,
                            const Value& value) {
  map[object.GetUID()] = value;
  for (SceneObject* child : object.GetChildren()) Register(map, *child, value);
}

void GizmoManager::InitializeGizmos(Scene* scene) {
  assert(scene != nullptr);
  scene_ = scene;
  // Cleared with the maps, since it may point into the tree of an earlier call.
  active_part_ = nullptr;
  gizmo_parts_.clear();
  gizmo_planes_.clear();
  translation_axes_.clear();
  rotation_axes_.clear();
  scale_axes_.clear();

  AssetManager& assets = scene->GetAssetManager();
  // Indexed by axis: red for X, green for Y, blue for Z.
  Material* colours[3] = {BuiltInMaterial(assets, "Red"), BuiltInMaterial(assets, "Green"),
                          BuiltInMaterial(assets, "Blue")};
  Material* yellow = BuiltInMaterial(assets, "Yellow");
  Material* gray = BuiltInMaterial(assets, "Gray");

  // Arrows, clubs and rings point along (or lie across) their local y axis; these turns bring
  // that axis onto X, Y and Z.
  const glm::vec3 axis_turns[3] = {glm::vec3(0.0f, 0.0f, -90.0f), glm::vec3(0.0f),
                                   glm::vec3(90.0f, 0.0f, 0.0f)};
  const char* axis_names[3] = {"X", "Y", "Z"};

  // Arrows and clubs are both built by CreateArrow and differ only in the mesh name passed,
  // "Pyramid" here and "Cube" below.
  for (int i = 0; i < 3; ++i) {
    arrows_[i] = scene->CreateArrow(std::string("_gizmo Arrow ") + axis_names[i], "Pyramid");
    Place(*arrows_[i], nullptr, &axis_turns[i], nullptr);
    SetMaterial(*arrows_[i], colours[i]);
    Register(translation_axes_, *arrows_[i], kAxes[i]);
  }

  // `plane` is (normal, w) in the gizmo's local frame; TranslationBegin takes it through the
  // frame.
  struct PlaneSpec {
    const char* name;
    glm::vec3 translation;
    glm::vec3 rotation;
    glm::vec4 plane;
    int index;  // in planes_: the axis the plane is normal to
  };
  // For example the XY square sits at (0.125, 0.125, 0), unturned, with normal (0, 0, 1), and
  // lands in planes_[2].
  const PlaneSpec plane_specs[3] = {
      {"_gizmo Plane XY", {0.125f, 0.125f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0, 0, 1, 0}, 2},
      {"_gizmo Plane XZ", {0.125f, 0.0f, 0.125f}, {90.0f, 0.0f, 0.0f}, {0, 1, 0, 0}, 1},
      {"_gizmo Plane YZ", {0.0f, 0.125f, 0.125f}, {0.0f, 90.0f, 0.0f}, {1, 0, 0, 0}, 0},
  };
  const glm::vec3 plane_scale(0.1f);
  for (const PlaneSpec& spec : plane_specs) {
    SceneObject* plane = scene->CreatePlane(spec.name);
    Place(*plane, &spec.translation, &spec.rotation, &plane_scale);
    SetMaterial(*plane, gray);
    Register(gizmo_planes_, *plane, spec.plane);
    planes_[spec.index] = plane;
  }

  const glm::vec3 centre_scale(0.04f);
  translate_center_ = scene->CreateMesh("_gizmo Translate Center", "Cube");
  Place(*translate_center_, nullptr, nullptr, &centre_scale);
  SetMaterial(*translate_center_, gray);

  translator_group_ = scene->CreateSceneObject("_gizmo Translator");
  translate_center_->SetParent(*translator_group_);
  for (SceneObject* arrow : arrows_) arrow->SetParent(*translator_group_);
  // Walks plane_specs only for its indices, so each of the three planes_ slots is reparented once.
  for (const PlaneSpec& spec : plane_specs) planes_[spec.index]->SetParent(*translator_group_);

  const glm::vec3 ring_scales[3] = {glm::vec3(0.62f, 0.025f, 0.62f),
                                    glm::vec3(0.63f, 0.025f, 0.63f),
                                    glm::vec3(0.625f, 0.025f, 0.625f)};
  for (int i = 0; i < 3; ++i) {
    rotator_rings_[i] = scene->CreateRing(std::string("_gizmo Rotator ") + axis_names[i]);
    Place(*rotator_rings_[i], nullptr, &axis_turns[i], &ring_scales[i]);
    SetMaterial(*rotator_rings_[i], colours[i]);
    Register(rotation_axes_, *rotator_rings_[i], kAxes[i]);
  }
  // Turned like the Z ring; its group is later turned to face the camera.
  SceneObject* view_plane_ring = scene->CreateRing("_gizmo Rotator View Plane");
  const glm::vec3 view_ring_scale(0.68f, 0.025f, 0.68f);
  Place(*view_plane_ring, nullptr, &axis_turns[2], &view_ring_scale);
  SetMaterial(*view_plane_ring, yellow);
  // This zero axis stays only until SetTransforms registers the camera-facing axis over the whole
  // group, the ring included.
  Register(rotation_axes_, *view_plane_ring, glm::vec3(0.0f));

  // This group's name lacks the prefix on purpose: it draws nothing itself, its ring does.
  view_plane_rotator_group_ = scene->CreateSceneObject("gizmo_ View Plane Rotator");
  view_plane_ring->SetParent(*view_plane_rotator_group_);

  rotator_group_ = scene->CreateSceneObject("_gizmo Rotator");
  for (SceneObject* ring : rotator_rings_) ring->SetParent(*rotator_group_);

  for (int i = 0; i < 3; ++i) {
    clubs_[i] = scene->CreateArrow(std::string("_gizmo Club ") + axis_names[i], "Cube");
    Place(*clubs_[i], nullptr, &axis_turns[i], nullptr);
    SetMaterial(*clubs_[i], colours[i]);
    Register(scale_axes_, *clubs_[i], kAxes[i]);
  }
  scale_center_ = scene->CreateMesh("_gizmo Scale Center", "Cube");
  Place(*scale_center_, nullptr, nullptr, &centre_scale);
  SetMaterial(*scale_center_, gray);

  scaler_group_ = scene->CreateSceneObject("_gizmo Scaler");
  scale_center_->SetParent(*scaler_group_);
  for (SceneObject* club : clubs_) club->SetParent(*scaler_group_);

  // Manipulator, then Manipulator Transform, then the three groups; the view-plane group hangs
  // directly under the Manipulator so the Local-space rotation of the frame never turns it.
  manipulator_ = scene->CreateSceneObject("_gizmo Manipulator");
  manipulator_transform_ = scene->CreateSceneObject("_gizmo Manipulator Transform");
  translator_group_->SetParent(*manipulator_transform_);
  rotator_group_->SetParent(*manipulator_transform_);
  scaler_group_->SetParent(*manipulator_transform_);
  manipulator_transform_->SetParent(*manipulator_);
  view_plane_rotator_group_->SetParent(*manipulator_);

  // Every part maps to itself from any of its sub-objects.
  for (SceneObject* part : arrows_) Register(gizmo_parts_, *part, part);
  for (SceneObject* part : planes_) Register(gizmo_parts_, *part, part);
  for (SceneObject* part : rotator_rings_) Register(gizmo_parts_, *part, part);
  for (SceneObject* part : clubs_) Register(gizmo_parts_, *part, part);
  Register(gizmo_parts_, *view_plane_ring, view_plane_ring);
  Register(gizmo_parts_, *translate_center_, translate_center_);
  Register(gizmo_parts_, *scale_center_, scale_center_);

  // The gizmo starts disabled and hidden; being internal, the Manipulator is refused by
  // OnObjectSelected and EditableObject.
  manipulator_->SetEnabled(false);
  manipulator_->SetInternal(true);
  manipulator_->SetHidden(true);

  const glm::vec3 one(1.0f);
  // Same reset as ManipulationDone, so drags start from unstretched clubs.
  for (SceneObject* club : clubs_) Place(*club, nullptr, nullptr, &one);
  manipulating_ = false;
}

SceneObject* GizmoManager::GetManipulatedObject() const {
  // The Manipulator hangs under the selected object, so its parent is the selection.
  return manipulator_ == nullptr ? nullptr : manipulator_->GetParent();
}

SceneObject* GizmoManager::EditableObject() const {
  SceneObject* object = GetManipulatedObject();
  if (object == nullptr || scene_ == nullptr) return nullptr;
  // Neither the scene root nor an internal object, a gizmo part for instance, is ever edited.
  if (object == scene_->GetSceneRoot() || object->IsInternal()) return nullptr;
  return object;
}

glm::mat4 GizmoManager::GizmoFrame() const {
  // Holds whatever the last SetTransforms set, so Begin calls work in the frame that was painted.
  return manipulator_transform_->GetTransform()->GetMatrix();
}

float GizmoManager::GizmoSize(const SceneCamera& camera, glm::vec3 position) {
  // Example in orthographic mode: width 10 at 800 by 600 pixels gives height 7.5; a 60-degree fov
  // gives tan 30° ≈ 0.577, distance 7.5 / 1.155 ≈ 6.50, and size ≈ 2.60.
  if (camera.IsPerspective()) return camera.GetDistance(position) * kSizeFactor;
  // The distance at which a perspective view would show the orthographic view's height.
  const Camera& c = camera.camera_;
  const double width = c.orthographic_width_.Get();
  const int render_width = c.render_width_.Get();
  const int render_height = c.render_height_.Get();
  // With no render size yet the height falls back to the width.
  const double height =
      render_width > 0 && render_height > 0 ? width * render_height / render_width : width;
  // The constant turns degrees into radians (pi / 180).
  const double half_fov_tan = std::tan(c.fov_.Get() * 0.5 * 0.017453292519943295);
  // A fov of zero or less makes the tangent non-positive, and the width is used instead.
  double distance = half_fov_tan > 0.0 ? height / (2.0 * half_fov_tan) : width;
  // NaN, infinity or a non-positive distance fall back to 1, so the frame scale stays finite and
  // non-zero.
  if (!std::isfinite(distance) || distance <= 0.0) distance = 1.0;
  return static_cast<float>(distance) * kSizeFactor;
}

void GizmoManager::SetTransforms(SceneObject* object, SceneCamera* camera, Space space) {
  assert(object != nullptr);
  assert(camera != nullptr);
  assert(manipulator_ != nullptr);
  const glm::mat4 world = WorldMatrix(*object);

  // A singular world matrix (a zero scale on the way) has no frame to cancel: the gizmo is then
  // collapsed to nothing, so it is neither drawn nor picked.
  const glm::mat4 inverse_world = glm::inverse(world);
  manipulator_->GetTransform()->ForceMatrix(IsFinite(inverse_world) ? inverse_world
                                                                    : glm::mat4(0.0f));

  // Decomposed only for its Euler rotation, used in Local space.
  Transform decomposed;
  decomposed.SetFromMatrix(world);
  // Column 3 of the world matrix is the object's world position.
  glm::vec3 translation(world[3]);
  if (!IsFinite(translation)) translation = glm::vec3(0.0f);
  glm::vec3 rotation = decomposed.rotation_.Get();
  if (!IsFinite(rotation)) rotation = glm::vec3(0.0f);

  const float size = GizmoSize(*camera, translation);
  Transform* frame = manipulator_transform_->GetTransform();
  frame->translation_.Set(translation);
  frame->scale_.Set(glm::vec3(size));
  // In World space the frame keeps the world axes whatever the object's rotation.
  frame->rotation_.Set(space == Space::Local ? rotation : glm::vec3(0.0f));

  // Reset to true here; any hidden component below clears its flag for this frame.
  show_translate_center_ = true;
  show_view_plane_rotator_ = true;
  show_scale_center_ = true;

  const Transform* transform = object->GetTransform();
  const Vec3Property* vectors[3] = {&transform->translation_, &transform->rotation_,
                                    &transform->scale_};
  // `vector` 0, 1, 2 picks translation, rotation or scale; `axis` 0, 1, 2 picks its X, Y or Z
  // component.
  auto component_hidden = [&vectors](int vector, int axis) {
    const Vec3Property* v = vectors[vector];
    const DoubleProperty* c =
        axis == 0 ? v->GetPropertyX() : (axis == 1 ? v->GetPropertyY() : v->GetPropertyZ());
    return c->IsHidden();
  };
  // Read after the frame is set above, so the ring axes below follow this frame.
  const glm::mat4 gizmo_frame = GizmoFrame();
  for (int i = 0; i < 3; ++i) {
    if (component_hidden(0, i)) {
      show_translate_center_ = false;
      arrows_[i]->SetEnabled(false);
    } else {
      arrows_[i]->SetEnabled(true);
    }

    if (component_hidden(1, i)) {
      show_view_plane_rotator_ = false;
      view_plane_rotator_group_->SetEnabled(false);
      rotator_rings_[i]->SetEnabled(false);
    } else {
      rotator_rings_[i]->SetEnabled(true);
      // Normalized because the frame carries the uniform scale `size`: with size 2 in World space,
      // X gives (2, 0, 0) and then (1, 0, 0).
      Register(rotation_axes_, *rotator_rings_[i],
               glm::normalize(glm::vec3(gizmo_frame * glm::vec4(kAxes[i], 0.0f))));
    }

    if (component_hidden(2, i)) {
      show_scale_center_ = false;
      clubs_[i]->SetEnabled(false);
    } else {
      clubs_[i]->SetEnabled(true);
    }
  }

  // Plane i moves along the two other axes, so it is usable only when both of their arrows are:
  // plane 2 (XY) needs arrows 0 and 1.
  for (int i = 0; i < 3; ++i)
    planes_[i]->SetEnabled(arrows_[(i + 1) % 3]->IsEnabled() && arrows_[(i + 2) % 3]->IsEnabled());

  if (show_view_plane_rotator_) {
    // The ring's axis is the camera pivot's rotation applied to +Z, registered over the group so
    // the ring's uid finds it.
    const glm::vec3 pivot_rotation = camera->pivot_.rotation_.Get();
    Transform facing;
    facing.rotation_.Set(pivot_rotation);
    Register(rotation_axes_, *view_plane_rotator_group_,
             glm::vec3(facing.GetMatrix() * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));
    // The group hangs under the Manipulator, which cancels the object's world matrix, so these are
    // world values matching the frame's position and size.
    Transform* view_plane = view_plane_rotator_group_->GetTransform();
    view_plane->translation_.Set(translation);
    view_plane->rotation_.Set(pivot_rotation);
    view_plane->scale_.Set(glm::vec3(size));
  }
}

void GizmoManager::TranslationBegin(const SceneCamera* camera, glm::vec3 point, uint64_t uid) {
  assert(camera != nullptr);
  SceneObject* object = EditableObject();
  if (object == nullptr) return;
  // A uid outside the gizmo leaves active_part_ as it was.
  auto part = gizmo_parts_.find(uid);
  if (part != gizmo_parts_.end()) active_part_ = part->second;
  translator_->SetSceneCamera(camera);

  const glm::mat4 frame = GizmoFrame();
  const glm::vec3 offset(frame * glm::vec4(object->GetTransform()->translation_.Get(), 1.0f));

  auto plane = gizmo_planes_.find(uid);
  auto axis = translation_axes_.find(uid);
  // Cleared so that axis and centre drags are not projected in ObjectTranslated.
  drag_normal_ = glm::vec3(0.0f);
  // The plane's point is -w * n in gizmo space; with (0, 0, 1, 0) and the object at p, the normal
  // is (0, 0, 1), the point p and d = -p.z.
  if (plane != gizmo_planes_.end()) {
    const glm::vec3 n(plane->second);
    const float w = plane->second.w;
    const glm::vec3 normal = glm::normalize(glm::vec3(frame * glm::vec4(n, 0.0f)));
    const glm::vec3 origin(frame * glm::vec4(-w * n, 1.0f));
    translator_->TranslationBegin(point, glm::vec4(normal, -glm::dot(normal, origin)), offset);
    drag_normal_ = normal;
    manipulating_ = true;
  } else if (axis != translation_axes_.end()) {
    translator_->AxisTranslationBegin(
        point, glm::normalize(glm::vec3(frame * glm::vec4(axis->second, 0.0f))), offset);
    manipulating_ = true;
  } else if (show_translate_center_) {
    translator_->TranslationBegin(point, glm::vec4(0.0f), offset);
    manipulating_ = true;
  }
}

void GizmoManager::ObjectTranslated(int x, int y) {
  if (!manipulating_) return;
  SceneObject* object = EditableObject();
  if (object == nullptr) return;
  glm::vec3 delta(0.0f);
  translator_->TranslationUpdate(x, y, delta);
  // Drops any part along the plane normal: (1, 2, 0.001) against (0, 0, 1) becomes (1, 2, 0); a
  // zero normal changes nothing.
  delta -= glm::dot(delta, drag_normal_) * drag_normal_;
  // Taken as a direction (w = 0), so the parent's translation is ignored and only its rotation and
  // scale are undone.
  const glm::vec3 local(glm::inverse(object->GetParentWorldMatrix()) * glm::vec4(delta, 0.0f));
  // A singular parent matrix gives a non-finite delta, which is dropped.
  if (!IsFinite(local)) return;
  object->GetTransform()->Translate(local, Space::World);
}

void GizmoManager::RotationBegin(const SceneCamera* camera, glm::vec3 point, uint64_t uid) {
  assert(camera != nullptr);
  if (EditableObject() == nullptr) return;
  auto part = gizmo_parts_.find(uid);
  if (part != gizmo_parts_.end()) active_part_ = part->second;
  rotator_->SetSceneCamera(camera);
  const glm::mat4 frame = GizmoFrame();

  glm::vec3 axis(0.0f);
  auto found = rotation_axes_.find(uid);
  if (found != rotation_axes_.end()) {
    axis = found->second;
  } else if (!show_view_plane_rotator_) {
    return;
  }
  // The rotation centre is the frame's origin, the object's world position.
  rotator_->RotationBegin(point, axis, glm::vec3(frame * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)));
  manipulating_ = true;
}

void GizmoManager::ObjectRotated(int x, int y) {
  if (!manipulating_) return;
  SceneObject* object = EditableObject();
  if (object == nullptr) return;
  glm::vec3 axis(0.0f);
  double degrees = 0.0;
  rotator_->RotationUpdate(x, y, axis, degrees);

  // The world axis is taken into the object's frame by the world rotation alone: with the scale
  // in it, a non-uniformly scaled object would turn about a skewed axis.
  Transform world;
  world.SetFromMatrix(WorldMatrix(*object));
  const glm::vec3 local = glm::inverse(world.GetOrientation()) * axis;
  if (!IsFinite(local) || !std::isfinite(degrees)) return;
  const float length = glm::length(local);
  // A zero or non-finite axis length, such as from a zero axis, drops this step; otherwise the
  // axis is made unit length.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  object->GetTransform()->Rotate(local / length, degrees);
}

void GizmoManager::ScaleBegin(const SceneCamera* camera, glm::vec3 point, uint64_t uid) {
  assert(camera != nullptr);
  SceneObject* object = EditableObject();
  if (object == nullptr) return;
  auto part = gizmo_parts_.find(uid);
  if (part != gizmo_parts_.end()) active_part_ = part->second;
  scaler_->SetSceneCamera(camera);
  const glm::mat4 frame = GizmoFrame();
  const glm::vec3 centre(frame * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  const glm::vec3 scale = object->GetTransform()->scale_.Get();

  auto axis = scale_axes_.find(uid);
  if (axis != scale_axes_.end()) {
    // The club's axis doubles as a mask: the Y club gives (0, 1, 0).
    scale_mask_ = axis->second;
    scaler_->AxisScaleBegin(point, centre,
                            glm::normalize(glm::vec3(frame * glm::vec4(axis->second, 0.0f))),
                            scale);
    manipulating_ = true;
  } else if (show_scale_center_) {
    // The centre scales all three components.
    scale_mask_ = glm::vec3(1.0f);
    scaler_->ScaleBegin(point, centre, scale);
    manipulating_ = true;
  }
}

void GizmoManager::ObjectScaled(int x, int y) {
  if (!manipulating_) return;
  SceneObject* object = EditableObject();
  if (object == nullptr) return;
  glm::vec3 factors(1.0f);
  scaler_->ScaleUpdate(x, y, factors);
  // Masked components stay unscaled: with mask (0, 1, 0), factors (1.3, 1.5, 0.9) become (1, 1.5,
  // 1).
  for (int i = 0; i < 3; ++i)
    if (scale_mask_[i] < 1.0f) factors[i] = 1.0f;
  // Computed from the scaler's start scale on every move, so factors are not compounded.
  const glm::vec3 scale = factors * scaler_->GetStartScale();
  if (!IsFinite(factors) || !IsFinite(scale)) return;
  object->GetTransform()->scale_.Set(scale);
  // Each scaled club is stretched along its length by its factor as feedback; a factor of exactly
  // 1 leaves that club as last placed.
  for (int i = 0; i < 3; ++i) {
    if (factors[i] != 1.0f) {
      const glm::vec3 stretched(1.0f, factors[i], 1.0f);
      Place(*clubs_[i], nullptr, nullptr, &stretched);
    }
  }
}

void GizmoManager::ManipulationDone() {
  active_part_ = nullptr;
  // Clubs exist only after InitializeGizmos, which also sets manipulator_.
  if (manipulator_ != nullptr) {
    const glm::vec3 one(1.0f);
    for (SceneObject* club : clubs_) Place(*club, nullptr, nullptr, &one);
  }
  manipulating_ = false;
}

void GizmoManager::OnObjectSelected(uint64_t uid) {
  if (scene_ == nullptr || manipulator_ == nullptr) return;
  SceneObject* object = scene_->FindSceneObject(uid);
  if (object == nullptr || object->IsInternal()) return;
  // Unknown uids and internal objects, gizmo parts included, leave the gizmo where it is.
  manipulator_->SetParent(*object);
}

void GizmoManager::OnObjectDeleted(SceneObject& object) {
  if (manipulator_ == nullptr || scene_ == nullptr) return;
  SceneObject* parent = manipulator_->GetParent();
  // Matched by uid; a drag in progress is cancelled and the gizmo moves to the root so it is not
  // left under the deleted object.
  if (parent != nullptr && parent->GetUID() == object.GetUID()) {
    manipulating_ = false;
    active_part_ = nullptr;
    manipulator_->SetParent(*scene_->GetSceneRoot());
  }
}
