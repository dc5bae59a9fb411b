#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "scene/components/transform.h"

class Rotator;
class Scaler;
class Scene;
class SceneCamera;
class SceneObject;
class Translator;

// One view's manipulation gizmo: a tree of internal scene objects that hangs under the selected
// object, is placed and sized before every paint, and turns the view's drag signals into edits of
// the selected object's Transform.
//
// Ownership: every gizmo object belongs to the scene (`scene_`); the manager only points at them,
// and the pointers are valid while that scene lives. The "_gizmo Manipulator" root hangs under the
// manipulated object (or the root), and its forced matrix cancels that object's world matrix, so
// the "_gizmo Manipulator Transform" below it is placed in world space. The maps are keyed by the
// uid of every gizmo object, a part's descendants included, so that any uid the picking buffer
// reports finds its part. Increments that come out non-finite (a zero scale somewhere above the
// object) are dropped, so a Transform never receives a non-finite value from here.
class GizmoManager : public QObject {
 public:
  GizmoManager();
  ~GizmoManager() override;

  GizmoManager(const GizmoManager&) = delete;
  GizmoManager& operator=(const GizmoManager&) = delete;

  // Builds the gizmo tree in the scene and forgets any earlier one.
  void InitializeGizmos(Scene* scene);
  // Places, turns and sizes the gizmo on `object` for the next paint and refreshes which parts
  // the object's hidden Transform components leave usable.
  void SetTransforms(SceneObject* object, SceneCamera* camera, Space space);

  // `point` is the pressed point in view space, `uid` the object the picking buffer showed there.
  void TranslationBegin(const SceneCamera* camera, glm::vec3 point, uint64_t uid);
  void RotationBegin(const SceneCamera* camera, glm::vec3 point, uint64_t uid);
  void ScaleBegin(const SceneCamera* camera, glm::vec3 point, uint64_t uid);
  // The mouse at (x, y) from the view's bottom-left pixel; ignored unless a Begin succeeded.
  void ObjectTranslated(int x, int y);
  void ObjectRotated(int x, int y);
  void ObjectScaled(int x, int y);
  void ManipulationDone();

  void OnObjectSelected(uint64_t uid);
  // Subscribed to the scene's object-deleted callbacks.
  void OnObjectDeleted(SceneObject& object);

  // The Manipulator's parent; null before InitializeGizmos.
  SceneObject* GetManipulatedObject() const;
  bool IsManipulating() const { return manipulating_; }

  // Read and switched by the view around its gizmo passes.
  Scene* scene_ = nullptr;
  SceneObject* manipulator_ = nullptr;
  SceneObject* manipulator_transform_ = nullptr;
  SceneObject* translator_group_ = nullptr;
  SceneObject* translate_center_ = nullptr;
  std::array<SceneObject*, 3> arrows_{};
  std::array<SceneObject*, 3> planes_{};  // YZ, XZ, XY: plane i is normal to axis i
  SceneObject* rotator_group_ = nullptr;
  std::array<SceneObject*, 3> rotator_rings_{};
  SceneObject* view_plane_rotator_group_ = nullptr;
  SceneObject* scaler_group_ = nullptr;
  SceneObject* scale_center_ = nullptr;
  std::array<SceneObject*, 3> clubs_{};

 private:
  // Stores the value for the object and every descendant.
  template <typename Value>
  static void Register(std::unordered_map<uint64_t, Value>& map, SceneObject& object,
                       const Value& value);
  // The gizmo's frame in world space: the Manipulator's forced matrix cancels the object's world
  // matrix exactly by construction, so the Manipulator Transform's own matrix is used directly,
  // free of the round-off that multiplying the two back together would add.
  glm::mat4 GizmoFrame() const;
  // The object a drag may edit: the Manipulator's parent unless that is the root or internal.
  SceneObject* EditableObject() const;
  // The gizmo's world size: 0.4 of the object's view distance in perspective; in orthographic
  // views, where the camera sits on the pivot, the same fraction of the visible height.
  static float GizmoSize(const SceneCamera& camera, glm::vec3 position);

  std::unique_ptr<Translator> translator_;
  std::unique_ptr<Rotator> rotator_;
  std::unique_ptr<Scaler> scaler_;
  glm::vec3 scale_mask_{0.0f};
  // World normal of the current plane drag, (0, 0, 0) otherwise: increments lose any part along
  // it, so round-off never creeps out of the plane.
  glm::vec3 drag_normal_{0.0f};
  bool manipulating_ = false;

 public:
  SceneObject* active_part_ = nullptr;
  bool show_translate_center_ = true;
  bool show_view_plane_rotator_ = true;
  bool show_scale_center_ = true;

 private:
  std::unordered_map<uint64_t, SceneObject*> gizmo_parts_;
  std::unordered_map<uint64_t, glm::vec4> gizmo_planes_;
  std::unordered_map<uint64_t, glm::vec3> translation_axes_;
  std::unordered_map<uint64_t, glm::vec3> rotation_axes_;
  std::unordered_map<uint64_t, glm::vec3> scale_axes_;
};
