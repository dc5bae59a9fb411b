#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

#include "properties/double_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/components/camera.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane.h"
#include "scene/components/plane_collider.h"
#include "scene/components/point_light.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/surface_of_revolution.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_manager_fixture.h"

namespace {

// The saved form of every component kind is fixed by a file kept beside the tests: a scene
// holding each kind with values, flags and curves off their defaults must be written exactly
// as that file has it, and the file read back must be written again unchanged.
class ComponentRecordsTest : public SceneManagerFixture {
 protected:
  static std::string GoldenPath() {
    return std::string(VORLA_TEST_DATA_DIR) + "/every_component.yaml";
  }

  // The "Hierarchy" section of a scene file: from its key to the next top-level key or the end.
  static std::string HierarchyOf(const std::string& text) {
    const std::string key = "\nHierarchy:";
    const std::size_t begin = text.find(key);
    if (begin == std::string::npos) return std::string();
    std::size_t end = begin + key.size();
    while (true) {
      end = text.find('\n', end);
      if (end == std::string::npos || end + 1 >= text.size()) return text.substr(begin + 1);
      const char next = text[end + 1];
      if (next != ' ' && next != '\n') return text.substr(begin + 1, end - begin);
      ++end;
    }
  }

  TestCurve* Curve(CurveType type, bool wrap, const std::vector<float>& t,
                   const std::vector<float>& y) {
    TestCurve* curve = curves_.Make();
    curve->SetCurveType(type);
    curve->SetWrap(wrap);
    curve->SetKeyframes(t, y);
    return curve;
  }

  // A scene with one object per component kind; every value kind, both flags and every curve
  // form appear at least once.
  Scene* BuildScene() {
    Scene* scene = manager_->NewScene("Every Component");
    AssetManager& assets = scene->GetAssetManager();

    SceneObject* ball = scene->CreateSphere("Ball");
    Transform* transform = ball->GetTransform();
    transform->translation_.Set(glm::vec3(1, 2, 3));
    transform->translation_.GetPropertyX()->curve_ = Curve(CurveType::Bezier, true, {0, 1}, {1, 4});
    transform->translation_.GetPropertyZ()->curve_ = Curve(CurveType::Linear, false, {0.5f}, {3});
    transform->translation_.GetPropertyY()->SetHidden(true);
    transform->rotation_.Set(glm::vec3(10, 20, 30));
    transform->rotation_.SetLocked(true);
    transform->scale_.Set(glm::vec3(2, 2, 0.5f));
    transform->scale_.SetHidden(true);
    auto* sphere = ball->GetComponent<Sphere>(ComponentType::Geometry);
    sphere->roundness_.Set(0.25);
    sphere->roundness_.curve_ = Curve(CurveType::CatmullRom, false, {0, 2, 4}, {0.25f, 0.5f, 0});
    sphere->subdivisions_.Set(2);
    ball->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)
        ->material_.Set(assets.GetMaterial("Textured Material"));

    SceneObject* ring = scene->CreateRing("Ring");
    ring->GetComponent<Ring>(ComponentType::Geometry)->subdivisions_.Set(4);
    ring->GetComponent<Ring>(ComponentType::Geometry)->width_.Set(0.1);
    ring->GetComponent<Ring>(ComponentType::Geometry)->width_.SetLocked(true);

    SceneObject* lamp = scene->CreatePointLight("Lamp");
    auto* point = lamp->GetComponent<PointLight>(ComponentType::Light);
    point->diffuse_.Set(glm::vec4(1, 0.5f, 0, 1));
    dynamic_cast<DoubleProperty*>(point->diffuse_.GetProperty("G"))->curve_ = Curve(CurveType::BSpline, false, {0, 1}, {0.5f, 1});
    point->specular_.SetHidden(true);
    point->quad_atten_.Set(0.5);
    point->quad_atten_.SetLocked(true);
    point->quad_atten_.SetHidden(true);
    point->linear_atten_.curve_ = Curve(CurveType::Linear, true, {0, 3}, {0.07f, 0.2f});
    point->const_atten_.Set(0.75);

    scene->CreateDirectionalLight("Sun")
        ->GetComponent<DirectionalLight>(ComponentType::Light)
        ->ambient_.Set(glm::vec4(0.2f, 0.4f, 0.6f, 1));

    auto* camera = scene->CreateCamera("Eye")->GetComponent<Camera>(ComponentType::Camera);
    camera->render_width_.Set(640);
    camera->render_height_.Set(480);
    camera->near_plane_.Set(0.5);
    camera->far_plane_.Set(50.0);
    camera->perspective_.Set(false);
    camera->fov_.Set(60.0);
    camera->fov_.curve_ = Curve(CurveType::Linear, false, {0, 1}, {60, 30});
    camera->orthographic_width_.Set(9.0);

    scene->CreateMesh("Pot", "Teapot");
    SceneObject* bare = scene->CreateSceneObject("Bare");
    bare->AddComponent<Geometry>();
    bare->AddComponent<MeshRenderer>()->material_.Set(nullptr);

    scene->CreatePlane("Floor")->GetComponent<Plane>(ComponentType::Geometry)->subdivisions_.Set(5);
    scene->CreateCone("Cone")->GetComponent<Cone>(ComponentType::Geometry)->subdivisions_.Set(1);
    scene->CreateCylinder("Can")
        ->GetComponent<Cylinder>(ComponentType::Geometry)
        ->subdivisions_.Set(2);
    auto* vase = scene->CreateSurfaceOfRevolution("Vase")
                     ->GetComponent<SurfaceOfRevolution>(ComponentType::Geometry);
    vase->quality_.Set(2);
    vase->curve_.Set(std::string("assets/vase.apts"));

    SceneObject* sparks = scene->CreateParticleSystem("Sparks");
    auto* particles = sparks->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
    particles->period_.Set(0.5);
    particles->restitution_.Set(1.5);
    particles->restitution_.curve_ = Curve(CurveType::Bezier, false, {0, 1}, {1.5f, 0.5f});

    SceneObject* bumper = scene->CreateSphereCollider("Bumper");
    bumper->GetComponent<SphereCollider>(ComponentType::Collider)->radius_.Set(2.0);
    bumper->SetEnabled(false);
    bumper->SetHidden(true);
    auto* ground =
        scene->CreatePlaneCollider("Ground")->GetComponent<PlaneCollider>(ComponentType::Collider);
    ground->width_.Set(3.0);
    ground->height_.Set(4.0);
    scene->CreateSphereCollider("Inner")->SetParent(*bumper);
    return scene;
  }
};

TEST_F(ComponentRecordsTest, EveryComponentKindIsWrittenAsTheKeptFile) {
  const std::string golden = ReadText(GoldenPath());
  ASSERT_FALSE(HierarchyOf(golden).empty()) << GoldenPath();

  Scene* scene = BuildScene();
  const std::string path = PathOf("every_component.yaml");
  ASSERT_TRUE(manager_->SaveScene(scene->GetName(), path, *scene));
  EXPECT_EQ(HierarchyOf(ReadText(path)), HierarchyOf(golden));
}

TEST_F(ComponentRecordsTest, TheKeptFileReadsBackToTheSameText) {
  const std::string golden = ReadText(GoldenPath());
  Scene* loaded = manager_->LoadScene(GoldenPath());
  ASSERT_NE(loaded, nullptr);
  const std::string path = PathOf("again.yaml");
  ASSERT_TRUE(manager_->SaveScene(loaded->GetName(), path, *loaded));
  EXPECT_EQ(HierarchyOf(ReadText(path)), HierarchyOf(golden));
  ASSERT_FALSE(HierarchyOf(golden).empty());
}

}  // namespace
