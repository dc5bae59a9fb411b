// Scene files that an earlier writer wrote, kept in data/written: each still opens, and saved
// again gives the same text. They hold every record kind, names of every class of character the
// writer escapes or quotes, a scene deep enough for the writer's flow style and the kept
// uniforms of a material whose program is missing.
//
// They were made by SceneFileKeptTest.DISABLED_WriteKeptFiles, which writes them into
// Engine/tests/data/written (run by hand: engine_tests --gtest_also_run_disabled_tests
// --gtest_filter='SceneFileKeptTest.DISABLED_WriteKeptFiles'). Made again by a later writer they
// would test nothing: they stay as they are.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "every_component_scene.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene_file_text_fixture.h"

namespace {

using SceneFileKeptTest = SceneFileTextFixture;

const char* const kFiles[] = {"every_record.yaml", "escapes.yaml", "deep.yaml",
                              "kept_uniforms.yaml"};

std::string KeptPath(const std::string& name) {
  return std::string(VORLA_TEST_DATA_DIR) + "/written/" + name;
}

// Names of every class of character that the writer escapes, quotes or writes plain.
std::vector<std::string> EscapeNames() {
  return {"plain",
          "Gr\xC3\xBCn \xF0\x9F\x8C\xB3",
          "tab\there",
          "line\nbreak",
          "carriage\rreturn",
          "double\"quote",
          "back\\slash",
          "single'quote",
          std::string("\x01start"),
          "delete\x7F",
          "next line\xC2\x85",
          "line separator\xE2\x80\xA8",
          "paragraph separator\xE2\x80\xA9",
          "not a character\xEF\xBF\xBE",
          "not a character either\xEF\xBF\xBF",
          "no-break\xC2\xA0space",
          "byte-order\xEF\xBB\xBFmark",
          " leading space",
          "trailing space ",
          "~",
          "null",
          "true",
          "1.5",
          "#hash",
          "- dash",
          "a: colon",
          "[list]",
          "{map}",
          "&anchor",
          "*alias",
          "!tag",
          "|",
          ">",
          "%percent",
          "@at",
          "`tick",
          "?question",
          std::string(1100, 'x'),
          std::string(600, '"')};
}

TEST_F(SceneFileKeptTest, DISABLED_WriteKeptFiles) {
  {
    Scene* scene = manager_->NewScene("Every Record");
    AddEveryComponentKind(*scene, curves_, EveryComponentDetail::kValuesFlagsAndCurves);
    ASSERT_TRUE(manager_->SaveScene("Every Record", KeptPath("every_record.yaml"), *scene));
  }
  {
    Scene* scene = manager_->NewScene("Escapes");
    Chain(*scene, 1, EscapeNames());
    ASSERT_TRUE(manager_->SaveScene("Escapes", KeptPath("escapes.yaml"), *scene));
  }
  {
    Scene* scene = manager_->NewScene("Deep");
    Chain(*scene, 300, EscapeNames());
    ASSERT_TRUE(manager_->SaveScene("Deep", KeptPath("deep.yaml"), *scene));
  }
  {
    std::string uniforms;
    const std::vector<std::string> names = EscapeNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string q = YamlEscapes::Quote(names[i]);
      uniforms += "                ? " + q + "\n                : {Value: " + q +
                  ", List: [" + std::to_string(i) + ", " + q + ", 2.5, [" + q + "]]}\n";
    }
    const std::string text =
        "Name: Kept Uniforms\nAnimation Length: 5\nAnimation FPS: 24\n"
        "Assets:\n"
        "    Materials:\n"
        "        Kept:\n"
        "            Shader: Gone Shader\n"
        "            Uniforms:\n" +
        uniforms +
        "    ShaderPrograms:\n"
        "        Gone Shader:\n"
        "            Vertex Shader: gone/tint.vert\n"
        "            Fragment Shader: gone/tint.frag\n"
        "Hierarchy: {}\n";
    Scene* scene = manager_->LoadScene(WriteText("kept.yaml", text));
    ASSERT_NE(scene, nullptr) << LoggedErrors();
    ASSERT_TRUE(manager_->SaveScene("Kept Uniforms", KeptPath("kept_uniforms.yaml"), *scene));
  }
}

TEST_F(SceneFileKeptTest, FilesWrittenBeforeOpenAndSaveToTheSameText) {
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    const std::string kept = ReadText(KeptPath(file));
    ASSERT_FALSE(kept.empty());
    Scene* scene = manager_->LoadScene(KeptPath(file));
    ASSERT_NE(scene, nullptr) << LoggedErrors();
    const std::string saved = PathOf(file);
    ASSERT_TRUE(manager_->SaveScene(scene->GetName(), saved, *scene)) << LoggedErrors();
    EXPECT_EQ(ReadText(saved), kept);
  }
}

}  // namespace
