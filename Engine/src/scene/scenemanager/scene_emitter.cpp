/*
 * Keeps, beside yaml-cpp's emitter, a list of what each written scalar should read back as. Each
 * overload writes through to emitter_ first and then records the scalar with Meant. All the texts
 * share texts_, and each Scalar holds an offset and a length into it.
 */
#include "scene/scenemanager/scene_emitter.h"

SceneEmitter::SceneEmitter() = default;

SceneEmitter::SceneEmitter(std::ostream& stream) : emitter_(stream) {}

SceneEmitter& SceneEmitter::Meant(std::string_view text) {
  scalars_.push_back({static_cast<std::uint32_t>(texts_.size()),
                      static_cast<std::uint32_t>(text.size()), false});
  texts_.append(text);
  return *this;
}

SceneEmitter& SceneEmitter::operator<<(const YAML::_Null& null) {
  emitter_ << null;
  // A null records an empty span at the current end of texts_, marked as null.
  scalars_.push_back({static_cast<std::uint32_t>(texts_.size()), 0, true});
  return *this;
}

SceneEmitter& SceneEmitter::operator<<(const std::string& text) {
  emitter_ << text;
  return Meant(text);
}

SceneEmitter& SceneEmitter::operator<<(bool value) {
  emitter_ << value;
  return Meant(value ? "true" : "false");
}

SceneEmitter& SceneEmitter::operator<<(const YAML::Binary& binary) {
  emitter_ << binary;
  return Meant(YAML::EncodeBase64(binary.data(), binary.size()));
}
