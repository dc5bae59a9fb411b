// What the scene file writer guarantees: a save that succeeds writes a file that opens to the same
// scene, whatever its texts hold and however long they grow once quoted and escaped; every text
// read from a file is written back in a form that reads again; and a number the reader would
// refuse fails the save, naming whose it is, before the previous file is touched.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <yaml-cpp/yaml.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "curve_sampler.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/range_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "scene/components/camera.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere.h"
#include "scene/components/transform.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_tree_builder.h"
#include "scene_file_text_fixture.h"

namespace {

using SceneFileWriterTest = SceneFileTextFixture;

// The names of the objects at `depth` in a document read by the scene reader's parser: the keys of the
// "Children" map that the chain's links lead to.
std::vector<std::string> DeepNamesAt(const std::string& text, std::size_t depth) {
  const YamlTree document = LoadYamlTree(text, 2 * depth + 64, 2 * text.size() + 64, {});
  YamlNode level = document.Root()["Hierarchy"];
  for (std::size_t i = 1; i < depth; ++i) level = (*level.begin()).second["Children"];
  std::vector<std::string> names;
  for (const auto& entry : level) names.push_back(entry.first.as<std::string>());
  return names;
}

// `unit` repeated `count` times, then `pad` letters.
std::string Repeated(const std::string& unit, std::size_t count, std::size_t pad) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text + std::string(pad, 'a');
}

// Names made of each character that takes more than one character once written, at raw lengths
// around the 1,024 bytes past which a key must be written as an explicit one, and at the lengths
// where their quoted form (two quotes, and `width` characters for each) passes it.
std::vector<std::string> LongNames() {
  const struct {
    const char* unit;
    std::size_t width;  // written, double-quoted by the YAML library or escaped
  } kinds[] = {
      {"\n", 2},            {"\"", 2},           {"\\", 2},           {"'", 2},
      {"\t", 2},            {"\xC2\xA0", 4},     {"\xEF\xBB\xBF", 6}, {"\x01", 4},
      {"\x1b", 4},          {"\x7F", 4},         {"\xC2\x85", 4},     {"\xC2\x9B", 4},
      {"\xE2\x80\xA8", 6},  {"\xE2\x80\xA9", 6}, {"\xEF\xBF\xBE", 6}, {"\xEF\xBF\xBF", 6},
  };
  std::vector<std::string> names;
  for (const auto& kind : kinds) {
    const std::string unit = kind.unit;
    for (const std::size_t raw : {1023, 1024, 1025}) {
      names.push_back(Repeated(unit, raw / unit.size(), raw % unit.size()));
    }
    for (const std::size_t written : {1023, 1024, 1025, 1026}) {
      const std::size_t count = (written - 2) / kind.width;
      names.push_back(Repeated(unit, count, written - 2 - count * kind.width));
    }
  }
  // Seen written as simple keys that no reader takes.
  names.push_back(Repeated("abcdef\n", 130, 0));
  names.push_back("\"" + std::string(600, '\\'));
  names.push_back("- " + Repeated("\xC2\xA0", 510, 0));
  return names;
}

// Each name is saved at the top, past the depth where children are written in flow style, and
// deeper still; the text is strict YAML (libyaml's too) and the reader gives every name back.
TEST_F(SceneFileWriterTest, NamesLongOnceWrittenReadBackFromBothReaders) {
  const std::vector<std::string> names = LongNames();
  for (const std::size_t depth : {std::size_t{1}, std::size_t{70}, std::size_t{300}}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Scene* scene = manager_->NewScene("Long names");
    Chain(*scene, depth, names);
    const std::string path = PathOf("long" + std::to_string(depth) + ".yaml");
    log_.clear();
    ASSERT_TRUE(manager_->SaveScene("Long names", path, *scene)) << LoggedErrors();
    const std::string text = ReadText(path);
    EXPECT_EQ(StrictProblem(text), "");
    EXPECT_EQ(DeepNamesAt(text, depth), names);
    Scene* loaded = manager_->LoadScene(path);
    ASSERT_NE(loaded, nullptr) << LoggedErrors();
    EXPECT_EQ(NamesAt(*loaded, depth), names);
  }
}

// A text of the file that the scene keeps as it was read: a material's texture (found, and
// missing), and the uniform records of a program that is missing (their names and values).
TEST_F(SceneFileWriterTest, TextsReadFromAFileAreWrittenBackSoThatTheyReadAgain) {
  const struct {
    const char* label;
    std::string text;    // as the scene holds it
    std::string quoted;  // as the file holds it
  } cases[] = {
      {"DEL", "brick\x7F", "\"brick\\x7F\""},
      {"line separator", "a\xE2\x80\xA8" "b", "\"a\\u2028b\""},
      {"1,100 bytes", std::string(1100, 'w'), std::string(1100, 'w')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string& q = c.quoted;
    const std::string text =
        "Name: Texts\nAnimation Length: 5\nAnimation FPS: 24\n"
        "Assets:\n"
        "    Textures:\n"
        "        ? " + q + "\n"
        "        : assets/checkers.png\n"
        "    Materials:\n"
        "        Found:\n"
        "            Shader: Textured Shader\n"
        "            Uniforms:\n"
        "                DiffuseMap: {Value: " + q + "}\n"
        "        Missing:\n"
        "            Shader: Textured Shader\n"
        "            Uniforms:\n"
        "                DiffuseMap: {Value: " + q + "x}\n"
        "        Kept:\n"
        "            Shader: Gone Shader\n"
        "            Uniforms:\n"
        "                ? " + q + "\n"
        "                : {Value: " + q + ", List: [1, " + q + "]}\n"
        "    ShaderPrograms:\n"
        "        Gone Shader:\n"
        "            Vertex Shader: gone/tint.vert\n"
        "            Fragment Shader: gone/tint.frag\n"
        "Hierarchy: {}\n";
    // A quoted text followed by "x" is no YAML: the missing texture is named apart.
    const std::string missing = c.text + "x";
    std::string file = text;
    if (q[0] == '"') {
      const std::string wrong = q + "x}";
      file.replace(file.find(wrong), wrong.size(), q.substr(0, q.size() - 1) + "x\"}");
    }
    std::string path = WriteText("texts.yaml", file);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      log_.clear();
      Scene* scene = manager_->LoadScene(path);
      ASSERT_NE(scene, nullptr) << LoggedErrors();
      AssetManager& assets = scene->GetAssetManager();
      auto* found = dynamic_cast<ResourceProperty<Texture>*>(
          assets.GetMaterial("Found")->GetInputs()->GetProperty("DiffuseMap"));
      ASSERT_NE(found, nullptr);
      ASSERT_NE(found->Get(), nullptr);
      EXPECT_EQ(found->Get()->GetName(), c.text);
      auto* lacking = dynamic_cast<ResourceProperty<Texture>*>(
          assets.GetMaterial("Missing")->GetInputs()->GetProperty("DiffuseMap"));
      ASSERT_NE(lacking, nullptr);
      EXPECT_EQ(lacking->GetMissingName(), missing);

      const std::string saved = PathOf("texts_saved" + std::to_string(pass) + ".yaml");
      ASSERT_TRUE(manager_->SaveScene("Texts", saved, *scene)) << LoggedErrors();
      const std::string written = ReadText(saved);
      EXPECT_EQ(StrictProblem(written), "");
      const YAML::Node kept = YAML::Load(written)["Assets"]["Materials"]["Kept"]["Uniforms"];
      ASSERT_TRUE(kept.IsMap());
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept.begin()->first.as<std::string>(), c.text);
      const YAML::Node record = kept.begin()->second;
      EXPECT_EQ(record["Value"].as<std::string>(), c.text);
      ASSERT_EQ(record["List"].size(), 2u);
      EXPECT_EQ(record["List"][0].as<int>(), 1);
      EXPECT_EQ(record["List"][1].as<std::string>(), c.text);
      path = saved;
    }
  }
}

// A number that the reader would refuse, set through the engine in each kind of number the file
// holds: the save fails with the owner and the property named, and the previous file stays.
TEST_F(SceneFileWriterTest, NumbersTheReaderRefusesFailTheSave) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto transform = [](Scene& scene) {
    return scene.CreateSceneObject("Moved")->GetTransform();
  };
  const auto curve = [this](float t, float value) {
    CurveSampler* sampler = curves_.CreateCurveSampler();
    sampler->SetKeyframes({0.0f, t}, {1.0f, value});
    return sampler;
  };
  const struct {
    const char* label;
    std::function<void(Scene&)> set;
    const char* named;  // in the log line
  } cases[] = {
      {"double, infinite",
       [&](Scene& s) {
         s.CreateCamera("Eye")->GetComponent<Camera>(ComponentType::Camera)->fov_.Set(inf);
       },
       "the value of \"FOV\" of the object \"Eye\": it is not a finite number"},
      {"double, not a number",
       [&](Scene& s) {
         s.CreateCamera("Eye")->GetComponent<Camera>(ComponentType::Camera)->near_plane_.Set(nan);
       },
       "the value of \"Near Plane\" of the object \"Eye\": it is not a finite number"},
      {"range, -infinite",
       [&](Scene& s) {
         s.CreateSphere("Ball")->GetComponent<Sphere>(ComponentType::Geometry)->roundness_.Set(
             -inf);
       },
       "the value of \"Roundness\" of the object \"Ball\": it is not a finite number"},
      {"vec3, DBL_MAX",
       [&](Scene& s) { transform(s)->translation_.GetPropertyX()->Set(DBL_MAX); },
       "the value of \"Translation\" of the object \"Moved\": it is not a finite number in "
       "single precision"},
      {"vec3, 3.5e38",
       [&](Scene& s) { transform(s)->scale_.GetPropertyY()->Set(3.5e38); },
       "the value of \"Scale\" of the object \"Moved\": it is not a finite number in single "
       "precision"},
      {"colour, 3.5e38",
       [&](Scene& s) {
         auto* light = s.CreatePointLight("Bulb")->GetComponent<PointLight>(ComponentType::Light);
         SetChildValue(light->ambient_, "G", 3.5e38);
       },
       "the value of \"Ambient\" of the object \"Bulb\": it is not a finite number in single "
       "precision"},
      {"light colour, finite but not once stored 255 times",
       [&](Scene& s) {
         auto* light = s.CreatePointLight("Bulb")->GetComponent<PointLight>(ComponentType::Light);
         SetChildValue(light->diffuse_, "R", 2e36);
       },
       "the value of \"Diffuse\" of the object \"Bulb\": it is not a finite number in single "
       "precision"},
      {"keyframe value of a vector",
       [&](Scene& s) { transform(s)->rotation_.GetPropertyZ()->curve_ = curve(1.0f, INFINITY); },
       "a keyframe of Z of \"Rotation\" of the object \"Moved\": it is not a finite number in "
       "single precision"},
      {"keyframe time of a double",
       [&](Scene& s) {
         s.CreateCamera("Eye")->GetComponent<Camera>(ComponentType::Camera)->fov_.curve_ =
             curve(NAN, 2.0f);
       },
       "a keyframe of \"FOV\" of the object \"Eye\": it is not a finite number in single "
       "precision"},
      {"float input of a material, 3.5e38",
       [&](Scene& s) {
         SetChildValue(s.GetAssetManager().GetMaterial("Blinn-Phong Material")->GetInputs(),
                       "Shininess", 3.5e38);
       },
       "the value of \"Shininess\" of the material \"Blinn-Phong Material\": it is not a finite "
       "number in single precision"},
      {"colour input of a material",
       [&](Scene& s) {
         SetChildValue(s.GetAssetManager().GetMaterial("Blinn-Phong Material")->GetInputs(),
                       "SpecularColor", glm::vec4(0, NAN, 0, 1));
       },
       "the value of \"SpecularColor\" of the material \"Blinn-Phong Material\": it is not a "
       "finite number in single precision"},
      {"mesh data",
       [&](Scene& s) {
         Mesh* mesh =
             s.GetAssetManager().CreateMesh("Made", MeshType::Triangles, false, false);
         mesh->SetPositions({0, 0, 0, 1, 0, 0, 0, INFINITY, 0});
         mesh->SetTriangles({0, 1, 2});
         s.CreateMesh("Shown", "Made");
       },
       "the data of the mesh \"Made\": \"Positions\" holds a number that is not finite"},
      {"animation length",
       [&](Scene& s) { s.SetAnimationLength(SceneManager::kMaxAnimationLength + 1); },
       "\"Animation Length\" 61: it must be a whole number from 0 to 60"},
      {"animation rate",
       [&](Scene& s) { s.SetFPS(-1); },
       "\"Animation FPS\" -1: it must be a whole number from 0 to 60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteText("previous.yaml", "previous text");
    Scene* scene = manager_->NewScene("Numbers");
    scene->SetAnimationLength(5);
    scene->SetFPS(24);
    c.set(*scene);
    log_.clear();
    EXPECT_FALSE(manager_->SaveScene("Numbers", path, *scene));
    EXPECT_EQ(ReadText(path), "previous text");
    EXPECT_NE(LoggedErrors().find(std::string("The scene file cannot hold ") + c.named),
              std::string::npos)
        << LoggedErrors();
    curves_.Clear();
  }
  // The largest double is a finite one in a double property, and reads back.
  Scene* scene = manager_->NewScene("Numbers");
  scene->CreateCamera("Eye")->GetComponent<Camera>(ComponentType::Camera)->far_plane_.Set(DBL_MAX);
  const std::string path = PathOf("largest.yaml");
  ASSERT_TRUE(manager_->SaveScene("Numbers", path, *scene)) << LoggedErrors();
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr) << LoggedErrors();
  EXPECT_EQ(loaded->GetSceneRoot()
                ->GetChildren()
                .front()
                ->GetComponent<Camera>(ComponentType::Camera)
                ->far_plane_.Get(),
            DBL_MAX);
}

}  // namespace
