// Scene files as YAML: what the reader refuses and takes, the encodings it reads, and texts the
// writer must write so that they read back, at the depths where the writer uses block and flow
// style.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/scene_read_back.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_tree_builder.h"
#include "scene_file_text_fixture.h"

namespace {

using SceneFileYamlTest = SceneFileTextFixture;

// A scene file with a chain of objects `depth` long, "O1" to "O<depth>", in block style. The
// deepest object's record is `record`: lines in which '@' stands for the record's indentation.
// `after` follows the document.
struct ChainText {
  std::string text;
  int record_line;  // the line the record starts on, from 1
};

ChainText ChainFile(std::size_t depth, const std::string& record, const std::string& after = "") {
  ChainText chain;
  chain.text = "Name: Chain\nAnimation Length: 1\nAnimation FPS: 24\nHierarchy:\n";
  int lines = 4;
  for (std::size_t level = 1; level <= depth; ++level) {
    const std::string pad(4 * (2 * level - 1), ' ');
    chain.text += pad + "O" + std::to_string(level) + ":\n";
    ++lines;
    if (level < depth) {
      chain.text += pad + "    Children:\n";
      ++lines;
    }
  }
  chain.record_line = lines + 1;
  const std::string pad(8 * depth, ' ');
  for (const char c : record) {
    if (c == '@') {
      chain.text += pad;
    } else {
      chain.text += c;
    }
  }
  chain.text += after;
  return chain;
}

SceneObject* Deepest(Scene& scene) {
  SceneObject* object = scene.GetSceneRoot();
  while (!object->GetChildren().empty()) object = object->GetChildren().front();
  return object;
}

const std::size_t kDepths[] = {1, 200};

// Each refused as no valid YAML with the line of its fault, in the parser's words, at the top
// of the tree and deep in it.
TEST_F(SceneFileYamlTest, InvalidYamlIsRefusedWithItsLine) {
  const struct {
    const char* label;
    const char* record;
    const char* after;
    int line;  // of the fault, from the record's first line (0); -1 for the text after it
    const char* words;
  } cases[] = {
      {"a comment with no space before it", "@Hidden: \"yes\"# c\n", "", 0,
       "invalid comment without whitespace after double-quoted scalar"},
      {"an escape YAML lacks", "@Components: {}\n@Hidden: \"S\\'x\"\n", "", 1,
       "invalid escape '\\'' in double-quoted string"},
      {"a flow list whose second line starts at column 0",
       "@Components:\n@    Transform:\n@        Translation: {Value: [1,\n2, 3]}\n", "", 3, ""},
      {"tabs as indentation", "@Components:\n\tTransform: {}\n", "", 1,
       "tab character may not be used as indentation"},
      {"text after the document", "@Components: {}\n", "]\n", -1, ""},
  };
  for (const std::size_t depth : kDepths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " at depth " + std::to_string(depth));
      const ChainText chain = ChainFile(depth, c.record, c.after);
      const int line = c.line >= 0 ? chain.record_line + c.line
                                   : static_cast<int>(std::count(chain.text.begin(),
                                                                 chain.text.end(), '\n'));
      const std::string path = WriteText("invalid.yaml", chain.text);
      log_.clear();
      EXPECT_EQ(manager_->LoadScene(path), nullptr);
      ASSERT_EQ(log_.size(), 2u) << LoggedErrors();
      EXPECT_EQ(log_[0].first, "Could not load scene \"" + path + "\"");
      const std::string head =
          "    The scene file is not valid YAML (line " + std::to_string(line) + ", column ";
      EXPECT_EQ(log_[1].first.rfind(head, 0), 0u) << log_[1].first;
      EXPECT_NE(log_[1].first.find(c.words), std::string::npos) << log_[1].first;
    }
    SCOPED_TRACE("a second document at depth " + std::to_string(depth));
    const ChainText chain = ChainFile(depth, "@Components: {}\n", "---\nName: Other\n");
    log_.clear();
    EXPECT_EQ(manager_->LoadScene(WriteText("two.yaml", chain.text)), nullptr);
    const int second = static_cast<int>(std::count(chain.text.begin(), chain.text.end(), '\n')) - 1;
    EXPECT_NE(LoggedErrors().find("    The scene file holds more than one document (the second "
                                  "starts on line " + std::to_string(second) + ")"),
              std::string::npos)
        << LoggedErrors();
  }
}

// Valid YAML that yaml-cpp's parser refused, each read to what it says.
TEST_F(SceneFileYamlTest, ValidFormsAreRead) {
  const struct {
    const char* label;
    const char* record;
    glm::vec3 translation;
  } cases[] = {
      {"a tab on an otherwise empty line",
       "@Components:\n@    Transform:\n@        Translation:\n@            Locked: false\n"
       "@            \t\n@            Value: [1, 2, 3]\n",
       {1, 2, 3}},
      {"a tab and a blank on an otherwise empty line",
       "@Components:\n@    Transform:\n@        Translation:\n@            Locked: false\n"
       "@            \t \n@            Value: [3, 2, 1]\n",
       {3, 2, 1}},
      {"a double-quoted flow key next to its colon",
       "@Components: {\"Transform\":{\"Translation\":{\"Value\":[4, 5, 6]}}}\n", {4, 5, 6}},
      {"a single-quoted flow key next to its colon",
       "@Components: {'Transform':{'Translation':{'Value':[7, 8, 9]}}}\n", {7, 8, 9}},
      {"a flow pair in a list", "@Components:\n@    Transform: {Translation: {Value: [1, 2, 3], "
       "Hidden X: false}}\n", {1, 2, 3}},
  };
  for (const std::size_t depth : kDepths) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " at depth " + std::to_string(depth));
      const ChainText chain = ChainFile(depth, c.record);
      Scene* scene = manager_->LoadScene(WriteText("valid.yaml", chain.text));
      ASSERT_NE(scene, nullptr) << LoggedErrors();
      SceneObject* deepest = Deepest(*scene);
      EXPECT_EQ(deepest->GetName(), "O" + std::to_string(depth));
      EXPECT_EQ(deepest->GetTransform()->translation_.Get(), c.translation);
    }
  }
}

// UTF-16 and UTF-32 files open as UTF-8 ones do; a file that is none of them, or that holds zero
// bytes in no pattern of theirs (an image, an icon), is named as no scene file, with the line of
// its first byte that is not text.
TEST_F(SceneFileYamlTest, FilesAreReadInTheirEncodingOrRefusedAsNoText) {
  const std::string scene = "Name: Gr\xC3\xBCn \xF0\x9F\x8C\xB3\nAnimation Length: 1\nAnimation FPS: 24\n";
  // The scene's text in UTF-16 or UTF-32, `units` bytes a unit, big- or little-endian.
  const auto wide = [&scene](int units, bool big, bool mark) {
    std::u32string codes;
    if (mark) codes += U'\xFEFF';
    for (std::size_t at = 0; at < scene.size();) {
      const unsigned char lead = static_cast<unsigned char>(scene[at]);
      const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t code = length == 1 ? lead : lead & (0x7F >> length);
      for (int i = 1; i < length; ++i) code = (code << 6) | (scene[at + i] & 0x3F);
      codes += code;
      at += length;
    }
    std::u32string split;
    for (const char32_t code : codes) {
      if (units == 2 && code > 0xFFFF) {
        split += static_cast<char32_t>(0xD800 + ((code - 0x10000) >> 10));
        split += static_cast<char32_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        split += code;
      }
    }
    std::string bytes;
    for (const char32_t unit : split) {
      for (int i = 0; i < units; ++i) {
        const int shift = 8 * (big ? units - 1 - i : i);
        bytes += static_cast<char>((unit >> shift) & 0xFF);
      }
    }
    return bytes;
  };
  const struct {
    const char* label;
    std::string bytes;
  } readable[] = {
      {"UTF-8", scene},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + scene},
      {"UTF-16LE", wide(2, false, false)},
      {"UTF-16BE", wide(2, true, false)},
      {"UTF-16LE with its byte-order mark", wide(2, false, true)},
      {"UTF-16BE with its byte-order mark", wide(2, true, true)},
      {"UTF-32LE", wide(4, false, false)},
      {"UTF-32BE with its byte-order mark", wide(4, true, true)},
  };
  for (const auto& c : readable) {
    SCOPED_TRACE(c.label);
    Scene* loaded = manager_->LoadScene(WriteText("encoded.yaml", c.bytes));
    ASSERT_NE(loaded, nullptr) << LoggedErrors();
    EXPECT_EQ(loaded->GetName(), "Gr\xC3\xBCn \xF0\x9F\x8C\xB3");
  }

  const std::string bitmap = std::string("BM\x36\x00\x0C\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14);
  const std::string icon = std::string("\x00\x00\x01\x00\x01\x00\x10\x10", 8);
  std::string odd_utf16 = wide(2, false, true);
  odd_utf16.pop_back();
  std::string lone_surrogate = wide(2, false, true);
  lone_surrogate += std::string("\n\0\x00\xD8\x41\x00", 6);
  const struct {
    const char* label;
    std::string bytes;
    const char* reason;
  } refused[] = {
      {"a bitmap header", bitmap + "\n\n", "it is not text (a zero byte on line 1)"},
      {"an icon header", icon, "it is not text (a zero byte on line 1)"},
      {"a zero byte later on", scene + std::string("Junk: a\0b\n", 10), "it is not text (a zero byte on line 4)"},
      {"a byte that starts no UTF-8 character", scene + "Junk: \xC3\x28\n",
       "it is not UTF-8 text (line 4 holds the byte 0xC3, which starts no UTF-8 character "
       "there)"},
      {"a character cut short at the end", scene + "Junk: \xE2\x82",
       "it is not UTF-8 text (line 4 holds the byte 0xE2, which starts no UTF-8 character "
       "there)"},
      {"UTF-16 cut inside a unit", odd_utf16, "it is not UTF-16LE text (it ends inside a "
       "character on line 3)"},
      {"UTF-16 with a lone surrogate", lone_surrogate, "it is not UTF-16LE text (it holds a "
       "unit that is none on line 5)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteText("refused.yaml", c.bytes);
    log_.clear();
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    ASSERT_EQ(log_.size(), 2u) << LoggedErrors();
    EXPECT_EQ(log_[0], LogLine("Could not load scene \"" + path + "\"", Priority::Error));
    EXPECT_EQ(log_[1], LogLine("    \"" + path + "\" is not a scene file: " + c.reason,
                               Priority::Info));
  }
}

// Every text of one to three characters of those that YAML gives a meaning, as object names
// at the top of the hierarchy (block style) and under a chain deep enough for the writer's flow
// style: each saves, is read back as it was, and the saved file parses as YAML.
TEST_F(SceneFileYamlTest, ShortTextsOfYamlsIndicatorsReadBackAsWritten) {
  const std::string alphabet = " :-?#,[]{}&*!|>'\"%@`\ta1";
  std::vector<std::string> texts;
  for (const char a : alphabet) {
    texts.push_back(std::string(1, a));
    for (const char b : alphabet) {
      texts.push_back(std::string(1, a) + b);
      for (const char c : alphabet) texts.push_back(std::string(1, a) + b + c);
    }
  }
  for (const std::size_t depth : {std::size_t{1}, std::size_t{300}}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Scene* scene = manager_->NewScene("Texts");
    Chain(*scene, depth, texts);
    const std::string path = PathOf("texts.yaml");
    log_.clear();
    ASSERT_TRUE(manager_->SaveScene("Texts", path, *scene)) << LoggedErrors();
    const std::string written = ReadText(path);
    EXPECT_NO_THROW(LoadYamlTree(written, 2 * depth + 64, 2 * written.size() + 64, {}));
    // Nor does a YAML 1.1 reader take any of them otherwise.
    EXPECT_EQ(StrictProblem(written), "");
    Scene* loaded = manager_->LoadScene(path);
    ASSERT_NE(loaded, nullptr) << LoggedErrors();
    const std::vector<std::string> names = NamesAt(*loaded, depth);
    ASSERT_EQ(names.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(names[i], texts[i]) << "name " << i;
    }
  }

  // The texts of a kept uniform's list, which the writer writes back as it read them.
  std::string list;
  for (const std::string& text : texts) {
    list += (list.empty() ? "" : ", ") + YamlEscapes::Quote(text);
  }
  const std::string file =
      "Name: Kept\nAnimation Length: 1\nAnimation FPS: 24\n"
      "Assets:\n"
      "    Materials:\n"
      "        Kept:\n"
      "            Shader: Gone Shader\n"
      "            Uniforms:\n"
      "                Texts: {Value: [1, " + list + "]}\n"
      "    ShaderPrograms:\n"
      "        Gone Shader: {Vertex Shader: gone/tint.vert, Fragment Shader: gone/tint.frag}\n"
      "Hierarchy: {}\n";
  Scene* kept = manager_->LoadScene(WriteText("kept.yaml", file));
  ASSERT_NE(kept, nullptr) << LoggedErrors();
  const std::string saved = PathOf("kept-saved.yaml");
  ASSERT_TRUE(manager_->SaveScene("Kept", saved, *kept)) << LoggedErrors();
  const std::string written = ReadText(saved);
  EXPECT_EQ(StrictProblem(written), "");
  const YamlTree tree = LoadYamlTree(written, 64, 2 * written.size() + 64, {});
  const YamlNode value = tree.Root()["Assets"]["Materials"]["Kept"]["Uniforms"]["Texts"]["Value"];
  ASSERT_EQ(value.size(), texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(value[i + 1].as<std::string>(), texts[i]) << "element " << i;
  }
}

// The read-back compares what the text yields with what the writer meant, scalar by scalar, and
// names whose record a difference lies in.
TEST(SceneReadBackTest, ADifferenceOrAFaultNamesTheTextAndItsOwner) {
  SceneEmitter emitter;
  YamlEscapes escapes;
  emitter.Yaml().SetMapFormat(YAML::Block);
  emitter << YAML::BeginMap << YAML::Key << "Name" << YAML::Value << "S";
  emitter << YAML::Key << "Assets" << YAML::Value << YAML::BeginMap;
  emitter << YAML::Key << "Materials" << YAML::Value << YAML::BeginMap;
  emitter << YAML::Key << "Paint" << YAML::Value << YAML::BeginMap << YAML::Key << "Shader"
          << YAML::Value << "Gloss" << YAML::EndMap << YAML::EndMap << YAML::EndMap;
  emitter << YAML::Key << "Hierarchy" << YAML::Value << YAML::BeginMap;
  emitter << YAML::Key << "Cube" << YAML::Value << YAML::BeginMap << YAML::Key << "Children"
          << YAML::Value << YAML::BeginMap << YAML::Key << "~" << YAML::Value << YAML::BeginMap
          << YAML::Key << "Enabled" << YAML::Value << false << YAML::EndMap << YAML::EndMap
          << YAML::EndMap;
  emitter << YAML::EndMap << YAML::EndMap;
  const std::string text = emitter.c_str();
  EXPECT_NO_THROW(ReadBack(text, emitter, escapes)) << text;

  const auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string changed = text;
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return changed.replace(at, from.size(), to);
  };
  const struct {
    const char* label;
    std::string text;
    const char* message;
  } cases[] = {
      {"another text", replaced("Shader: Gloss", "Shader: Matte"),
       "the text \"Gloss\" of the material \"Paint\" reads back as \"Matte\" (line 5)"},
      {"a null for a text", replaced("\"~\"", "~"),
       "the text \"~\" of the object \"~\" reads back as null (line 9)"},
      {"a scalar more", replaced("Enabled: false", "Enabled: [false, true]"),
       "it holds more than was written after the text \"false\" of the object \"~\" (line 10)"},
      {"a scalar less", text.substr(0, text.find("Hierarchy")),
       "it ends before the text \"Hierarchy\" of the scene"},
      {"no YAML", replaced("Enabled: false", "Enabled: [false"),
       "The scene file would not read back as it was written: The scene file is not valid YAML "
       "(line "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      ReadBack(c.text, emitter, escapes);
      ADD_FAILURE() << "read back without a word:\n" << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
