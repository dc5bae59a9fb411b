// Inputs that the fuzz targets (fuzz/) found to break a reader or the writer after it, each run
// through the same path as the target that found it.

#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include <string>

#include "properties/double_property.h"
#include "properties/group_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/scene.h"
#include "scene_manager_fixture.h"

namespace {

class FuzzFindingsTest : public SceneManagerFixture {};

// A material keeps no property for a uniform whose kind it cannot edit (a plain vec4, a uint, a
// 3D sampler); saving a scene with such a material used to stop the program on an assertion.
TEST_F(FuzzFindingsTest, MaterialsWithUniformsOfNoPropertyKindAreSavedAndReadBack) {
  const std::string vertex = WriteText("odd.vert",
                                       "#version 400\n"
                                       "in vec3 position;\n"
                                       "uniform mat4 model_matrix;\n"
                                       "uniform mat4 view_matrix;\n"
                                       "uniform mat4 projection_matrix;\n"
                                       "void main() {\n"
                                       "  gl_Position = projection_matrix * view_matrix *\n"
                                       "                model_matrix * vec4(position, 1.0);\n"
                                       "}\n");
  const std::string fragment = WriteText("odd.frag",
                                         "#version 400\n"
                                         "uniform vec4 Weights;\n"
                                         "uniform uint Mask;\n"
                                         "uniform sampler3D Volume;\n"
                                         "uniform float Shininess;\n"
                                         "out vec4 frag;\n"
                                         "void main() {\n"
                                         "  frag = Weights * float(Mask) +\n"
                                         "         texture(Volume, vec3(0.5)) * Shininess;\n"
                                         "}\n");
  const std::string text = "Name: Odd Uniforms\nAnimation Length: 1\nAnimation FPS: 1\n"
                           "Assets:\n"
                           "    ShaderPrograms:\n"
                           "        Odd Shader: {Vertex Shader: \"" + vertex +
                           "\", Fragment Shader: \"" + fragment + "\"}\n"
                           "    Materials:\n"
                           "        Odd Material: {Shader: Odd Shader, Uniforms: "
                           "{Shininess: {Value: 3}, Weights: {Value: [1, 2, 3, 4]}}}\n";
  Scene* scene = manager_->LoadScene(WriteText("odd.yaml", text));
  ASSERT_NE(scene, nullptr);
  Material* material = scene->GetAssetManager().GetMaterial("Odd Material");
  ASSERT_EQ(material->GetShaderProgram(),
            scene->GetAssetManager().GetShaderProgram("Odd Shader"));
  ASSERT_EQ(material->GetInputs()->GetProperty("Weights"), nullptr);

  const std::string saved = PathOf("odd-saved.yaml");
  manager_->SaveScene("Odd Uniforms", saved, *scene);
  const YAML::Node uniforms =
      YAML::LoadFile(saved)["Assets"]["Materials"]["Odd Material"]["Uniforms"];
  ASSERT_TRUE(uniforms.IsMap());
  EXPECT_EQ(uniforms.size(), 1u);
  EXPECT_EQ(uniforms["Shininess"]["Value"].as<double>(), 3.0);

  Scene* reread = manager_->LoadScene(saved);
  ASSERT_NE(reread, nullptr);
  auto* shininess = dynamic_cast<DoubleProperty*>(
      reread->GetAssetManager().GetMaterial("Odd Material")->GetInputs()->GetProperty("Shininess"));
  ASSERT_NE(shininess, nullptr);
  EXPECT_EQ(shininess->Get(), 3.0);
}

}  // namespace
