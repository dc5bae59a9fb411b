#include "scene/scenemanager/scene_read_back.h"

#include "log_text.h"
#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene/scenemanager/yaml_parser.h"

#include <libfyaml.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kNoKey = UINT32_MAX;

// An open collection of the text read back: for a map, the scalar number of the key whose
// value is being read (kNoKey before the first and when the key is no scalar), and whether the
// next node is a key.
struct Frame {
  bool is_map;
  bool at_key;
  std::uint32_t key;
};

std::string Quoted(std::string_view text) { return "\"" + EscapeLogText(std::string(text)) + "\""; }

// The section names of the document's "Assets" map, as an asset of each is named.
const char* AssetKind(std::string_view section) {
  if (section == "Textures") return "the texture ";
  if (section == "Meshes" || section == "Mesh Data") return "the mesh ";
  if (section == "Materials") return "the material ";
  if (section == "ShaderPrograms") return "the shader program ";
  return nullptr;
}

class Reading {
 public:
  Reading(const SceneEmitter& emitter, const YamlEscapes& escapes)
      : emitter_(emitter), escapes_(escapes), scalars_(emitter.Scalars()) {}

  void Run(const std::string& text) {
    YamlParser parser(text);
    try {
      for (;;) {
        const YamlParser::Event event = parser.Next();
        if (event.get() == nullptr) break;
        switch (event->type) {
          case FYET_SCALAR: Scalar(event, parser.StartOf(event).line); break;
          case FYET_ALIAS: Fail("holds an alias where", parser.StartOf(event).line); break;
          case FYET_MAPPING_START:
          case FYET_SEQUENCE_START:
            Node(kNoKey);
            frames_.push_back({event->type == FYET_MAPPING_START, true, kNoKey});
            break;
          case FYET_MAPPING_END:
          case FYET_SEQUENCE_END: frames_.pop_back(); break;
          default: break;
        }
      }
    } catch (const std::runtime_error& error) {
      if (failed_) throw;
      throw std::runtime_error("The scene file would not read back as it was written: " +
                               std::string(error.what()) + " (in " + Owner() + ")");
    }
    if (next_ < scalars_.size()) {
      failed_ = true;
      throw std::runtime_error("The scene file would not read back as it was written: it ends "
                               "before the text " + Quoted(Meant(scalars_[next_])) + " of " +
                               Owner());
    }
  }

 private:
  std::string_view Meant(const SceneEmitter::Scalar& scalar) const {
    return escapes_.Meant(emitter_.Text(scalar));
  }

  // A node of the text read back: the key of the map it stands in when it is one.
  void Node(std::uint32_t scalar) {
    if (frames_.empty() || !frames_.back().is_map) return;
    Frame& top = frames_.back();
    if (top.at_key) top.key = scalar;
    top.at_key = !top.at_key;
  }

  void Scalar(const YamlParser::Event& event, int line) {
    if (next_ >= scalars_.size()) Fail("holds more than was written after", line);
    const SceneEmitter::Scalar& meant = scalars_[next_];
    const bool null = YamlParser::IsNull(event);
    if (null != meant.null || (!null && YamlParser::Text(event) != Meant(meant))) {
      failed_ = true;
      const std::string read = null ? std::string("null") : Quoted(YamlParser::Text(event));
      Node(static_cast<std::uint32_t>(next_));
      throw std::runtime_error(
          "The scene file would not read back as it was written: the text " +
          (meant.null ? std::string("null") : Quoted(Meant(meant))) + " of " + Owner() +
          " reads back as " + read + " (line " + std::to_string(line + 1) + ")");
    }
    Node(static_cast<std::uint32_t>(next_));
    ++next_;
  }

  [[noreturn]] void Fail(const char* what, int line) {
    failed_ = true;
    const std::string last =
        next_ > 0 ? " the text " + Quoted(Meant(scalars_[next_ - 1])) : std::string(" its start");
    throw std::runtime_error("The scene file would not read back as it was written: it " +
                             std::string(what) + last + " of " + Owner() + " (line " +
                             std::to_string(line + 1) + ")");
  }

  std::string KeyAt(std::size_t depth) const {
    if (depth >= frames_.size() || frames_[depth].key == kNoKey) return {};
    return std::string(Meant(scalars_[frames_[depth].key]));
  }

  // The object or asset whose record the text read back is in, from the keys above it: an
  // object's name is a key of "Hierarchy" or of an object's "Children", an asset's a key of its
  // section of "Assets".
  std::string Owner() const {
    const std::string top = KeyAt(0);
    if (top == "Assets" && frames_.size() > 2) {
      if (const char* kind = AssetKind(KeyAt(1))) return kind + Quoted(KeyAt(2));
    }
    if (top == "Hierarchy") {
      std::string object;
      for (std::size_t depth = 1; depth < frames_.size(); depth += 2) {
        if (frames_[depth].key == kNoKey) break;
        object = KeyAt(depth);
        if (KeyAt(depth + 1) != "Children") break;
      }
      if (!object.empty()) return "the object " + Quoted(object);
    }
    return "the scene";
  }

  const SceneEmitter& emitter_;
  const YamlEscapes& escapes_;
  const std::vector<SceneEmitter::Scalar>& scalars_;
  std::vector<Frame> frames_;
  std::size_t next_ = 0;
  bool failed_ = false;
};

}  // namespace

void ReadBack(const std::string& text, const SceneEmitter& emitter, const YamlEscapes& escapes) {
  Reading(emitter, escapes).Run(text);
}
