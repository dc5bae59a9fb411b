/*
 * Tests the ShaderProgram base class through a minimal subclass that only fills in the pure
 * virtual methods. FakeShaderProgram sends a path-based SetShader to that stage's file property
 * and a source-based SetShader to StoreShaderSource. This lets the tests read back exactly what
 * the base keeps. The tests cover the static set of built-in uniform names, the version and source
 * pointer of an asset versus a copy, the three stage file properties in their order, and per-stage
 * stored sources. They include type values outside the three stages.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "properties/file_property.h"
#include "resource/shader_program.h"

namespace {

// The smallest concrete program: stage paths go to the file properties, sources are accepted as
// given. Only the base's own behaviour is under test here.
class FakeShaderProgram : public ShaderProgram {
 public:
  using ShaderProgram::ShaderProgram;

  // Always valid and with no inputs, so no result here depends on a real compiler.
  bool Validate() override { return true; }
  std::vector<ShaderInput> GetShaderInputs() const override { return {}; }
  void SetShader(const std::string& path, ShaderType type) override {
    // GetFileProperty can return null for a type with no stage file, so the path is dropped for
    // such types.
    if (FileProperty* property = GetFileProperty(type)) property->Set(path);
  }
  void SetShader(const std::string&, const std::string& source, ShaderType type) override {
    // The label argument is ignored; only the text reaches the base's per-stage store that
    // GetShaderSource reads.
    StoreShaderSource(type, source);
  }
};

TEST(ShaderProgramTest, BuiltinUniformsHoldTheTwentyFourRendererNames) {
  const std::set<std::string> names = ShaderProgram::BuiltinUniforms();
  // Checking the size as well as each listed name means the set holds these 24 and nothing else.
  EXPECT_EQ(names.size(), 24u);
  for (const char* name :
       {"model_matrix", "view_matrix", "projection_matrix", "screen_width", "screen_height",
        "object_id", "dir_light_diffuse", "dir_light_specular", "dir_light_ambient",
        "dir_light_direction", "point_light_diffuse", "point_light_specular",
        "point_light_ambient", "point_light_position", "point_light_atten_const",
        "point_light_atten_linear", "point_light_atten_quad", "spot_light_diffuse",
        "spot_light_specular", "spot_light_ambient", "spot_light_position", "spot_light_atten",
        "spot_light_cutoff", "spot_light_falloff"}) {
    EXPECT_EQ(names.count(name), 1u) << name;
  }
  // Lookup is by exact string: other uniform names and indexed array forms are not members.
  EXPECT_EQ(names.count("Shininess"), 0u);
  EXPECT_EQ(names.count("dir_light_diffuse[0]"), 0u);
}

TEST(ShaderProgramTest, BuiltinUniformsAreACopy) {
  std::set<std::string> names = ShaderProgram::BuiltinUniforms();
  names.clear();
  // Clearing the returned set must not shrink what the next call returns.
  EXPECT_EQ(ShaderProgram::BuiltinUniforms().size(), 24u);
}

TEST(ShaderProgramTest, AssetStartsAtVersionOneAndACopyAtZero) {
  // A null source makes the asset itself; passing another program makes a copy of it.
  FakeShaderProgram asset("Asset", nullptr);
  FakeShaderProgram copy("Asset", &asset);
  EXPECT_EQ(asset.GetVersion(), 1u);
  EXPECT_EQ(asset.GetSource(), nullptr);
  EXPECT_EQ(copy.GetVersion(), 0u);
  EXPECT_EQ(copy.GetSource(), static_cast<Cacheable*>(&asset));
  EXPECT_EQ(asset.GetType(), AssetType::ShaderProgram);
}

TEST(ShaderProgramTest, ListsTheThreeEmptyStageFilesInOrder) {
  FakeShaderProgram program("Program", nullptr);
  struct Stage {
    const char* name;
    FileType file_type;
  };
  const Stage stages[] = {{"Vertex", FileType::VertexShader},
                          {"Fragment", FileType::FragmentShader},
                          {"Geometry", FileType::GeometryShader}};
  const std::vector<Property*>& properties = program.GetProperties();
  ASSERT_EQ(properties.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(stages[i].name);
    auto* file = dynamic_cast<FileProperty*>(properties[i]);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetName(), stages[i].name);
    EXPECT_EQ(file->GetFileType(), stages[i].file_type);
    EXPECT_EQ(file->Get(), "");
    // Casting 0, 1 and 2 to ShaderType must give the same property objects, in list order, as
    // GetProperties.
    EXPECT_EQ(program.GetFileProperty(static_cast<ShaderType>(i)), file);
  }
}

TEST(ShaderProgramTest, FreshProgramHasNoSourceForAnyType) {
  const FakeShaderProgram program("Program", nullptr);
  // Values 3, 7 and -1 lie outside the three stages and must still give empty strings.
  for (int type : {0, 1, 2, 3, 7, -1}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(program.GetShaderSource(static_cast<ShaderType>(type)), "");
    EXPECT_EQ(program.GetShaderPath(static_cast<ShaderType>(type)), "");
  }
  EXPECT_EQ(program.GetFileProperty(static_cast<ShaderType>(7)), nullptr);
}

TEST(ShaderProgramTest, StoredSourcesAreKeptPerStage) {
  FakeShaderProgram program("Program", nullptr);
  program.SetShader("label", "fragment text", ShaderType::Fragment);
  program.SetShader("label", "geometry text", ShaderType::Geometry);
  EXPECT_EQ(program.GetShaderSource(ShaderType::Vertex), "");
  EXPECT_EQ(program.GetShaderSource(ShaderType::Fragment), "fragment text");
  EXPECT_EQ(program.GetShaderSource(ShaderType::Geometry), "geometry text");
  // Storing the Fragment and Geometry sources leaves no text under type 3.
  EXPECT_EQ(program.GetShaderSource(static_cast<ShaderType>(3)), "");
}

}  // namespace
