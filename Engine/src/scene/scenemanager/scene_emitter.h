#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <yaml-cpp/yaml.h>

// The emitter of a scene file: yaml-cpp's emitter, which writes the text, and beside it every
// scalar written through it, in order, as the writer means it to read back (a text as its
// bytes, a number as the digits it was given as, a null as null). ReadBack (scene_read_back.h)
// compares a saved text with this list before the text replaces a file.
//
// Reals are formatted by the writer itself (YamlNumber) and reach the emitter as texts; handing
// one a float or a double is refused at compile time, so that no value is written in digits the
// list does not know.
class SceneEmitter {
 public:
  // What one scalar was meant to be: the `length` bytes at `first` of Texts(), or a null.
  struct Scalar {
    std::uint32_t first;
    std::uint32_t length;
    bool null;
  };

  // Writes into its own buffer, read with c_str().
  SceneEmitter();
  explicit SceneEmitter(std::ostream& stream);
  SceneEmitter(const SceneEmitter&) = delete;
  SceneEmitter& operator=(const SceneEmitter&) = delete;

  // The library's emitter, for its settings and state.
  YAML::Emitter& Yaml() { return emitter_; }
  bool good() const { return emitter_.good(); }
  std::string GetLastError() const { return emitter_.GetLastError(); }
  const char* c_str() const { return emitter_.c_str(); }

  SceneEmitter& operator<<(YAML::EMITTER_MANIP manip) {
    emitter_ << manip;
    return *this;
  }
  SceneEmitter& operator<<(const YAML::_Null& null);
  SceneEmitter& operator<<(const std::string& text);
  SceneEmitter& operator<<(const char* text) { return *this << std::string(text); }
  SceneEmitter& operator<<(bool value);
  SceneEmitter& operator<<(const YAML::Binary& binary);
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  SceneEmitter& operator<<(T value) {
    emitter_ << value;
    return Meant(std::to_string(value));
  }
  SceneEmitter& operator<<(float) = delete;
  SceneEmitter& operator<<(double) = delete;

  const std::vector<Scalar>& Scalars() const { return scalars_; }
  std::string_view Text(const Scalar& scalar) const {
    return std::string_view(texts_.data() + scalar.first, scalar.length);
  }

 private:
  SceneEmitter& Meant(std::string_view text);

  YAML::Emitter emitter_;
  std::vector<Scalar> scalars_;
  std::string texts_;
};
