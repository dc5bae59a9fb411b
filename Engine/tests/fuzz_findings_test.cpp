// Inputs that the fuzz targets (fuzz/) found to break a reader or the writer after it, each run
// through the same path as the target that found it.

#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "properties/double_property.h"
#include "properties/group_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/texture.h"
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

// Image files on which the image decoder of the time read past its input, smashed the stack,
// decoded 1.9 GB or mapped 4 GiB: named by a scene file, each is one logged error, the scene
// opens without the texture, and the program goes on within its memory.
TEST_F(FuzzFindingsTest, HostileImagesNamedByASceneFailOneByOne) {
  const std::string dir = VORLA_HOSTILE_DATA_DIR;
  const std::vector<std::string> files = {
      "hdr-truncated-pixels.hdr",  "tga-colour-map-200-bit.tga", "jpeg-fill-byte-65535x5461.jpg",
      "bmp-negative-width.bmp",    "tga-17-bytes-2GB.tga",       "tga-segfault-in-decoder.tga"};
  std::string text = "Name: Hostile Images\nAnimation Length: 1\nAnimation FPS: 1\nAssets:\n"
                     "    Textures:\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    text += "        Hostile " + std::to_string(i) + ": \"" + dir + "/" + files[i] + "\"\n";
  Scene* scene = manager_->LoadScene(WriteText("hostile.yaml", text));
  ASSERT_NE(scene, nullptr);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const std::string head = "Failed to import image \"" + dir + "/" + files[i] + "\": ";
    int matching = 0;
    for (const LogLine& line : log_)
      if (line.second == Priority::Error && line.first.rfind(head, 0) == 0 &&
          line.first.size() > head.size())
        ++matching;
    EXPECT_EQ(matching, 1);
  }
  for (Texture* texture : scene->GetAssetManager().GetTextures())
    EXPECT_EQ(texture->GetName().rfind("Hostile", 0), std::string::npos);
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "kB at most";
}

}  // namespace

namespace {

// Invalid UTF-8 inside a flow map, on which the YAML parser looped without end: the text is
// refused before any parser sees it, naming the line of the first byte that is not UTF-8.
TEST_F(FuzzFindingsTest, InvalidUtf8InAFlowMapIsRefusedBeforeTheParser) {
  const std::string path =
      std::string(VORLA_HOSTILE_DATA_DIR) + "/scene-invalid-utf8-in-flow-map.yaml";
  EXPECT_EQ(manager_->LoadScene(path), nullptr);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].first, "Could not load scene \"" + path + "\"");
  EXPECT_EQ(log_[1].first, "    \"" + path + "\" is not a scene file: it is not UTF-8 text (line 6 "
                           "holds the byte 0xBF, which starts no UTF-8 character there)");
}

}  // namespace
