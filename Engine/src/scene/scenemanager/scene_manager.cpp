#include "scene/scenemanager/scene_manager.h"

#include "curve_sampler.h"
#include "file_io_exception.h"
#include "file_writer.h"
#include "log_scope.h"
#include "logger.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
#include "safe_file.h"
#include "scene/scene.h"
#include "scene/scenemanager/kept_material_records.h"
#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/scene_file_text.h"
#include "scene/scenemanager/scene_read_back.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Logs a failed load or save: the headline at Error, then the reason indented at Info.
void LogFailure(const std::string& headline, const std::exception& error) {
  Debug::Log.WriteLine(headline, Priority::Error);
  Debug::Log.WriteLine("    " + std::string(error.what()), Priority::Info);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Appends everything written through it to a text that the caller holds.
class StringSink : public std::streambuf {
 public:
  explicit StringSink(std::string& text) : text_(text) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    text_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type byte) override {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    text_.push_back(traits_type::to_char_type(byte));
    return byte;
  }

 private:
  std::string& text_;
};

// Every object level of a scene file is two maps deep (its record and its "Children"), and the
// deepest object's components add a few more.
constexpr std::size_t kMaxTextDepth = 2 * SceneManager::kMaxObjectDepth + 32;

// The most log lines one load may ask for, repeats included; a file that makes more is refused.
constexpr std::size_t kMaxLoadLogLines = 1000000;

// The keys of the document's map that the reader looks up; the values of all others are
// skipped as the text is parsed.
std::vector<std::string_view> DocumentKeys() {
  return {"Name", "Animation Length", "Animation FPS", "Assets", "Hierarchy"};
}

// A key as a log line names it: in double quotes, its first 80 bytes at most, cut where a
// character starts.
std::string ShownKey(std::string_view text) {
  if (text.size() <= 80) return Quoted(std::string(text));
  std::size_t cut = 80;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return Quoted(std::string(text.substr(0, cut)) + "...");
}

// Refuses a document that is no scene: one that is not a map, or that lacks a key that every
// scene file has.
void CheckIsScene(const YamlNode& document, const std::string& path) {
  const std::string head = Quoted(path) + " is not a scene file: ";
  if (document.IsNull()) throw std::runtime_error(head + "it is empty");
  if (!document.IsMap()) throw std::runtime_error(head + "its top level is not a map");
  for (const char* key : {"Name", "Animation Length", "Animation FPS"}) {
    if (!document[key].IsDefined()) {
      throw std::runtime_error(head + "its top level has no " + Quoted(key));
    }
  }
}

// What a value refused by a conversion should have been.
std::string Expected(const YAML::BadConversion& error, const std::string& key) {
  const auto is = [&error](auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    return dynamic_cast<const YAML::TypedBadConversion<T>*>(&error) != nullptr;
  };
  if (is(static_cast<int*>(nullptr)) || is(static_cast<long long*>(nullptr)) ||
      is(static_cast<unsigned*>(nullptr)) || is(static_cast<unsigned long*>(nullptr))) {
    return "a whole number";
  }
  if (is(static_cast<float*>(nullptr)) || is(static_cast<double*>(nullptr))) return "a number";
  if (is(static_cast<bool*>(nullptr))) return "true or false";
  if (is(static_cast<std::string*>(nullptr))) return "a text";
  if (is(static_cast<glm::vec3*>(nullptr))) return "a list of 3 numbers";
  if (is(static_cast<glm::vec4*>(nullptr))) return "a list of 4 numbers";
  if (is(static_cast<glm::mat4*>(nullptr))) return "a list of 16 numbers";
  // The readers refuse a section, a record or a curve's frames of the wrong kind untyped.
  return key == "Frames" ? "a list" : "a map";
}

// The refusal of a value of the wrong kind in the reader's words: its key, its line and what
// was expected, found from the place the conversion names.
std::string WrongKind(const YamlTree& document, const YAML::BadConversion& error) {
  if (error.mark.is_null()) return "A value of the scene file is not " + Expected(error, "");
  const std::string line = " on line " + std::to_string(error.mark.line + 1);
  const YamlTree::Place place = document.PlaceOf(error.mark.line, error.mark.column);
  const std::string expected = Expected(error, place.key);
  if (!place.found || place.key.empty()) return "The value" + line + " is not " + expected;
  if (place.element) {
    return ShownKey(place.key) + line + " holds an element that is not " + expected;
  }
  return ShownKey(place.key) + line + " is not " + expected;
}

// One warning for the keys of the document's map that no reader looks up: they are ignored, as
// they always were, but a misspelt "Hierarchy" would otherwise open as an empty scene without a
// word. Names the first few with their lines, and counts the rest.
void WarnOfIgnoredKeys(const YamlTree& document) {
  const std::size_t count = document.IgnoredRootKeyCount();
  if (count == 0) return;
  std::string list;
  const std::vector<YamlNode> named = document.FirstIgnoredRootKeys();
  for (const YamlNode& key : named) {
    if (!list.empty()) list += ", ";
    list += key.IsNull() ? std::string("~") : ShownKey(key.Scalar());
    const YAML::Mark mark = key.Mark();
    if (!mark.is_null()) list += " (line " + std::to_string(mark.line + 1) + ")";
  }
  if (count > named.size()) list += " and " + std::to_string(count - named.size()) + " more";
  Debug::Log.WriteLine(
      count == 1 ? "The scene file's top level holds a key that the reader does not know, "
                   "which is ignored: " + list
                 : "The scene file's top level holds " + std::to_string(count) +
                       " keys that the reader does not know, which are ignored: " + list,
      Priority::Warning);
}

// The most YAML nodes a text of `size` bytes can make: every node takes a byte at least (an
// empty value takes none, but its key or its "-" does).
std::size_t MaxNodes(std::size_t size) { return 2 * size + 64; }

// Refuses the text of a save that its reader would refuse: larger than a scene file may be, or
// holding more of something than the reader takes. Names the cap.
void CheckReadable(const SceneFileCount& count, std::size_t size) {
  const auto check = [](std::size_t value, std::size_t cap, const char* what) {
    if (value <= cap) return;
    throw std::runtime_error("The scene file would hold " + std::to_string(value) + " " + what +
                             ", more than the " + std::to_string(cap) +
                             " a scene file may hold");
  };
  check(count.objects, SceneManager::kMaxObjectCount, "objects");
  check(count.components, SceneManager::kMaxComponentCount, "components");
  check(count.properties, SceneManager::kMaxPropertyCount, "component entries");
  check(count.record_nodes, SceneManager::kMaxRecordNodeCount, "nodes in its object records");
  check(count.curves, SceneManager::kMaxCurveCount, "curves");
  check(count.keyframes, SceneManager::kMaxKeyframeCount, "keyframes");
  check(count.mesh_numbers, SceneManager::kMaxMeshDataNumbers, "numbers of mesh data");
  // Every node that the emitter writes takes a byte of the text at least, so a text within the
  // size cap is within the reader's node budget (MaxNodes) too.
  if (size > SafeFile::kMaxSceneSize) {
    throw std::runtime_error("The scene file would be " + std::to_string(size) +
                             " bytes, larger than the " +
                             std::to_string(SafeFile::kMaxSceneSize) +
                             " bytes a scene file may be");
  }
}

// Points a member at an object of the save for as long as the save lasts.
template <typename T>
class SaveScope {
 public:
  SaveScope(T*& slot, T& object) : slot_(slot) { slot_ = &object; }
  ~SaveScope() { slot_ = nullptr; }
  SaveScope(const SaveScope&) = delete;
  SaveScope& operator=(const SaveScope&) = delete;

 private:
  T*& slot_;
};

}  // namespace

SceneManager::SceneManager(ShaderFactory& shader_factory, CurveSamplerFactory& curve_factory)
    : shader_factory_(shader_factory),
      curve_factory_(curve_factory),
      kept_materials_(std::make_unique<KeptMaterialRecords>()) {}

SceneManager::~SceneManager() = default;

std::unique_ptr<Scene> SceneManager::ReleaseScene() { return std::move(scene_); }

Scene* SceneManager::NewScene(const std::string& name) {
  auto scene = std::make_unique<Scene>(name, shader_factory_);
  // Install first: the old scene is destroyed only after the new one is current.
  std::unique_ptr<Scene> previous = std::move(scene_);
  scene_ = std::move(scene);
  previous.reset();
  return scene_.get();
}

Scene* SceneManager::LoadScene(const std::string& path) {
  std::unique_ptr<Scene> scene;
  loaded_curves_.clear();
  loaded_keyframes_ = 0;
  try {
    // Repeated lines of the load are collapsed and written once more when it ends, before any
    // failure is logged: the scope ends as the exception leaves this block.
    const LogScope log_scope(Debug::Log, kMaxLoadLogLines, "one scene load");
    const auto check_log = [&log_scope] {
      if (log_scope.CapPassed()) throw std::runtime_error(log_scope.CapMessage());
    };
    scene = std::make_unique<Scene>("Untitled Scene", shader_factory_);
    // The file's paths of the form "./" are read from its folder (AssetPath::Resolve).
    scene->GetAssetManager().SetSceneFolder(AssetPath::SceneFolder(path));
    YamlTree document;
    {
      const std::string text =
          SceneFileText(SafeFile::Read(path, SafeFile::Kind::Scene), path);
      document = LoadYamlTree(text, kMaxTextDepth, MaxNodes(text.size()), DocumentKeys(), true);
    }  // Parsed, the text is no longer needed: it goes before the scene is built.
    CheckIsScene(document.Root(), path);
    check_log();
    try {
      DeserializeDocument(document.Root(), *scene);
    } catch (const YAML::BadConversion& error) {
      throw std::runtime_error(WrongKind(document, error));
    }
    // Only a load that goes on names what it ignored: a failed one logs its two lines alone.
    WarnOfIgnoredKeys(document);
    check_log();
  } catch (const std::exception& error) {
    LogFailure("Could not load scene " + Quoted(path), error);
    // Nothing made for the file outlives it: the scene goes first, then the curves its
    // properties held.
    scene.reset();
    // Newest first, which is cheap for a factory that keeps its curves in making order.
    for (auto it = loaded_curves_.rbegin(); it != loaded_curves_.rend(); ++it) {
      curve_factory_.DestroyCurveSampler(*it);
    }
    loaded_curves_.clear();
    return nullptr;
  }
  loaded_curves_.clear();
  std::unique_ptr<Scene> previous = std::move(scene_);
  scene_ = std::move(scene);
  previous.reset();
  return scene_.get();
}

void SceneManager::ConfigureEmitter(YAML::Emitter& emitter) {
  emitter.SetIndent(4);
  emitter.SetFloatPrecision(5);
  emitter.SetDoublePrecision(5);
  emitter.SetMapFormat(YAML::Block);
  emitter.SetSeqFormat(YAML::Flow);
  emitter.SetBoolFormat(YAML::TrueFalseBool);
}

bool SceneManager::SaveScene(const std::string& name, const std::string& path, Scene& scene) {
  // Paths of files other than the shipped ones are written from the file's folder.
  save_folder_ = AssetPath::SceneFolder(path);
  save_count_ = SceneFileCount();
  try {
    // The emitter writes into `text` itself, which is then written as it is when no stand-in is
    // to be replaced: the file's text is held once, or twice while stand-ins are replaced.
    std::string text;
    StringSink sink(text);
    std::ostream stream(&sink);
    SceneEmitter emitter(stream);
    ConfigureEmitter(emitter.Yaml());
    YamlEscapes escapes;
    {
      SaveScope<SceneEmitter> scope(emitter_, emitter);
      SaveScope<YamlEscapes> escapes_scope(escapes_, escapes);
      SerializeDocument(emitter, name, scene);
    }
    if (!emitter.good()) {
      throw std::runtime_error("Could not build the scene document: " + emitter.GetLastError());
    }
    escapes.Apply(text);
    YamlEscapes::CheckText(text);
    // With its newline.
    CheckReadable(save_count_, text.size() + 1);
    // Nothing is written that the reader would not read back as it was meant.
    ReadBack(text, emitter, escapes);
    WriteToFile(path, text);
  } catch (const std::exception& error) {
    save_folder_.clear();
    LogFailure("Could not save scene to " + Quoted(path), error);
    return false;
  }
  save_folder_.clear();
  scene.SetName(name);
  return true;
}
