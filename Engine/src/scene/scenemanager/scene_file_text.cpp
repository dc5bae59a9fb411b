#include "scene/scenemanager/scene_file_text.h"

#include "scene/scenemanager/yaml_escapes.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::size_t LineAt(std::string_view text, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The encoding YAML reads `bytes` in, from the first four of them; null for UTF-8.
const char* WideEncoding(std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u;
  };
  // What YAML takes for the first character: any ASCII character but zero.
  const auto ascii = [&at](std::size_t i) { return at(i) >= 0x01 && at(i) <= 0x7F; };
  if (bytes.size() >= 4) {
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "UTF-32BE";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && ascii(3)) return "UTF-32BE";
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return "UTF-32LE";
    if (ascii(0) && at(1) == 0 && at(2) == 0 && at(3) == 0) return "UTF-32LE";
  }
  if (bytes.size() >= 2) {
    if (at(0) == 0xFE && at(1) == 0xFF) return "UTF-16BE";
    if (at(0) == 0 && ascii(1)) return "UTF-16BE";
    if (at(0) == 0xFF && at(1) == 0xFE) return "UTF-16LE";
    if (ascii(0) && at(1) == 0) return "UTF-16LE";
  }
  return nullptr;
}

// `bytes` in `encoding` as UTF-8; throws naming the line of the first unit that is not.
std::string ToUtf8(const std::string& bytes, const char* encoding, const std::string& path) {
  iconv_t convert = iconv_open("UTF-8", encoding);
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("Cannot read " + Quoted(path) + " as " + encoding + ": " +
                             std::strerror(errno));
  }
  // UTF-8 takes at most three bytes for a unit of two (a pair of four takes four), and four for
  // a unit of four.
  std::string text(bytes.size() * 3 / 2 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out = text.data();
  std::size_t out_left = text.size();
  const std::size_t result = iconv(convert, &in, &in_left, &out, &out_left);
  const int error = errno;
  iconv_close(convert);
  text.resize(text.size() - out_left);
  if (result == static_cast<std::size_t>(-1)) {
    const std::string what = error == EINVAL ? "it ends inside a character" : "it holds a unit that is none";
    throw std::runtime_error(Quoted(path) + " is not a scene file: it is not " + encoding +
                             " text (" + what + " on line " + std::to_string(LineAt(text, text.size())) + ")");
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace

std::string SceneFileText(std::string bytes, const std::string& path) {
  if (const char* encoding = WideEncoding(bytes)) bytes = ToUtf8(bytes, encoding, path);
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) {
    throw std::runtime_error(Quoted(path) + " is not a scene file: it is not text (a zero byte "
                             "on line " + std::to_string(LineAt(bytes, zero)) + ")");
  }
  const std::size_t bad = YamlEscapes::NotUtf8At(bytes);
  if (bad != std::string::npos) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(bytes[bad])));
    throw std::runtime_error(Quoted(path) + " is not a scene file: it is not UTF-8 text (line " +
                             std::to_string(LineAt(bytes, bad)) + " holds the byte " + hex +
                             ", which starts no UTF-8 character there)");
  }
  return bytes;
}
