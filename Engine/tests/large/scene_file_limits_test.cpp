// The scene file's writer and reader at the same limits: a file at each cap the reader has is
// written and read again, and a scene one past it is refused before its file is written, with
// the cap named and the old file as it was. The files are up to the size cap (128 MiB) large.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/mesh.h"
#include "safe_file.h"
#include "scene/components/geometry.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_manager_fixture.h"

namespace {

class SceneFileLimitsTest : public SceneManagerFixture {
 protected:
  // Saves `scene` over the file at `path` and expects the save to be refused for `reason`, with
  // the file as it was.
  void ExpectRefused(Scene& scene, const std::string& path, const std::string& reason) {
    const std::string before = ReadText(path);
    log_.clear();
    EXPECT_FALSE(manager_->SaveScene(scene.GetName(), path, scene));
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], LogLine("Could not save scene to \"" + path + "\"", Priority::Error));
    EXPECT_EQ(log_[1], LogLine("    " + reason, Priority::Info));
    EXPECT_TRUE(ReadText(path) == before) << "the old file changed";
  }

  static std::size_t CurveCount(Scene& scene) {
    std::size_t count = 0;
    for (SceneObject* object : scene.GetSceneRoot()->GetChildren()) {
      for (Property* part : Parts(*object->GetTransform())) {
        if (static_cast<DoubleProperty*>(part)->curve_ != nullptr) ++count;
      }
    }
    return count;
  }

  // The nine animatable parts of a transform: translation, rotation and scale, X, Y and Z each.
  static std::vector<Property*> Parts(Transform& transform) {
    std::vector<Property*> parts;
    for (Vec3Property* vector : {&transform.translation_, &transform.rotation_, &transform.scale_})
      for (Property* part : vector->GetProperties()) parts.push_back(part);
    return parts;
  }
};

// The most objects a file may hold.
TEST_F(SceneFileLimitsTest, AFileOfTheMostObjectsReadsAndOneMoreIsRefusedAtSave) {
  Scene* scene = manager_->NewScene("Crowd");
  for (std::size_t i = 0; i < SceneManager::kMaxObjectCount; ++i) {
    scene->CreateSceneObject("o" + std::to_string(i));
  }
  const std::string path = PathOf("crowd.yaml");
  ASSERT_TRUE(manager_->SaveScene("Crowd", path, *scene));
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().size(), SceneManager::kMaxObjectCount);

  loaded->CreateSceneObject("one more");
  ExpectRefused(*loaded, path,
                "The scene file would hold 100001 objects, more than the 100000 a scene file "
                "may hold");
}

// The most curves and the most keyframes a file may hold, on the parts of transforms; one curve
// or one keyframe more is refused.
TEST_F(SceneFileLimitsTest, AFileOfTheMostCurvesAndKeyframesReadsAndOneMoreIsRefusedAtSave) {
  Scene* scene = manager_->NewScene("Animated");
  std::vector<Property*> free_parts;
  std::size_t curves = 0;
  TestCurve* long_curve = nullptr;
  const std::size_t long_keys = SceneManager::kMaxKeyframeCount - SceneManager::kMaxCurveCount + 1;
  const auto keys = [](std::size_t count) {
    std::vector<float> t(count);
    std::vector<float> y(count);
    for (std::size_t i = 0; i < count; ++i) {
      t[i] = 0.25f * static_cast<float>(i % 4096);
      y[i] = static_cast<float>(i % 7);
    }
    return std::make_pair(t, y);
  };
  while (curves < SceneManager::kMaxCurveCount) {
    SceneObject* object = scene->CreateSceneObject("o" + std::to_string(curves));
    for (Property* part : Parts(*object->GetTransform())) {
      if (curves == SceneManager::kMaxCurveCount) {
        free_parts.push_back(part);
        continue;
      }
      TestCurve* curve = nullptr;
      if (curves == 0) {
        const auto [t, y] = keys(long_keys);
        curve = curves_.Make(CurveType::Linear, false, t, y);
        long_curve = curve;
      } else {
        curve = curves_.Make(CurveType::Bezier, false, {1.0f}, {2.0f});
      }
      static_cast<DoubleProperty*>(part)->curve_ = curve;
      ++curves;
    }
  }
  ASSERT_FALSE(free_parts.empty());
  const std::string path = PathOf("animated.yaml");
  ASSERT_TRUE(manager_->SaveScene("Animated", path, *scene));
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(CurveCount(*loaded), SceneManager::kMaxCurveCount);
  SceneObject* first = loaded->GetSceneRoot()->GetChildren().front();
  EXPECT_EQ(first->GetTransform()->translation_.GetPropertyX()->curve_->GetKeyframeCount(),
            long_keys);
  // The loaded scene (the built one is gone) takes the curves from here on: the long curve, and
  // the parts of the last object that have none.
  long_curve = static_cast<TestCurve*>(first->GetTransform()->translation_.GetPropertyX()->curve_);
  free_parts.clear();
  for (Property* part : Parts(*loaded->GetSceneRoot()->GetChildren().back()->GetTransform())) {
    if (static_cast<DoubleProperty*>(part)->curve_ == nullptr) free_parts.push_back(part);
  }
  ASSERT_FALSE(free_parts.empty());

  // One curve more (the long one a keyframe shorter, so that the keyframes stay at their cap).
  {
    const auto [t, y] = keys(long_keys - 1);
    long_curve->SetKeyframes(t, y);
  }
  static_cast<DoubleProperty*>(free_parts.front())->curve_ =
      curves_.Make(CurveType::Linear, false, {0.0f}, {1.0f});
  ExpectRefused(*loaded, path,
                "The scene file would hold 100001 curves, more than the 100000 a scene file may "
                "hold");
  // One keyframe more.
  static_cast<DoubleProperty*>(free_parts.front())->curve_ = nullptr;
  {
    const auto [t, y] = keys(long_keys + 1);
    long_curve->SetKeyframes(t, y);
  }
  ExpectRefused(*loaded, path,
                "The scene file would hold 1000001 keyframes, more than the 1000000 a scene file "
                "may hold");
}

// A mesh that no file holds (a filter's result) of more than three million vertices is kept in
// the scene file as data: the file reaches the size cap exactly (the scene's name takes up the
// last bytes) and opens again; a scene whose file would be a byte longer is refused.
TEST_F(SceneFileLimitsTest, AMeshWithoutAFileFillsAFileOfTheSizeCapAndOneByteMoreIsRefused) {
  Scene* scene = manager_->NewScene("n");
  Mesh* mesh = scene->GetAssetManager().CreateMesh("Smoothed", MeshType::Triangles, true, false);
  scene->CreateMesh("Smooth", "Smoothed");
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> triangles;
  const auto make = [&](std::size_t vertices) {
    positions.resize(3 * vertices);
    normals.resize(3 * vertices);
    triangles.resize(vertices);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      positions[i] = 0.001f * static_cast<float>(i % 1000);
      normals[i] = i % 3 == 1 ? 1.0f : 0.0f;
    }
    for (std::size_t i = 0; i < vertices; ++i) triangles[i] = static_cast<std::uint32_t>(i);
    mesh->SetPositions(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(triangles);
  };
  const std::string path = PathOf("big_mesh.yaml");
  const auto size = [&](const std::string& name) {
    EXPECT_TRUE(manager_->SaveScene(name, path, *scene));
    return ReadText(path).size();
  };
  // The file's size grows by the same bytes with every 3 vertices (a whole number of base64
  // groups in every array).
  make(3000);
  const std::size_t small = size("n");
  make(6000);
  const std::size_t per_three = (size("n") - small) / 1000;
  // A step to spare for the longer vertex count.
  const std::size_t vertices = 3000 + 3 * ((SafeFile::kMaxSceneSize - small) / per_three - 1);
  ASSERT_GT(vertices, 3000000u);
  make(vertices);
  const std::size_t full = size("n");
  ASSERT_LE(full, SafeFile::kMaxSceneSize);
  const std::string name(SafeFile::kMaxSceneSize - full + 1, 'n');
  ASSERT_EQ(size(name), SafeFile::kMaxSceneSize);

  log_.clear();
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  Mesh* read = loaded->GetAssetManager().GetMesh("Smoothed");
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetPositions() == positions);
  EXPECT_TRUE(read->GetNormals() == normals);
  EXPECT_TRUE(read->GetTriangles() == triangles);
  SceneObject* object = loaded->GetSceneRoot()->GetChildren().front();
  EXPECT_EQ(object->GetComponent<Geometry>(ComponentType::Geometry)->GetMesh(), read);

  loaded->SetName(name + "n");
  ExpectRefused(*loaded, path,
                "The scene file would be 134217729 bytes, larger than the 134217728 bytes a "
                "scene file may be");
}

}  // namespace
