#include "input_names.h"

#include <cctype>
#include <cstring>

namespace fuzz {
namespace {

bool StartsWith(const uint8_t* data, std::size_t size, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return size >= length && std::memcmp(data, prefix, length) == 0;
}

// `prefix` in lower case.
bool StartsWithAnyCase(const uint8_t* data, std::size_t size, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (size < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(data[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string MeshExtension(const uint8_t* data, std::size_t size) {
  if (StartsWithAnyCase(data, size, "ply")) return ".ply";
  // ASCII STL opens with "solid"; binary STL has an 80-byte header and a triangle count.
  if (StartsWith(data, size, "solid") || (size >= 84 && !StartsWith(data, size, "#") &&
                                          !StartsWith(data, size, "v ") &&
                                          !StartsWith(data, size, "o ")))
    return ".stl";
  return ".obj";
}

std::string ImageExtension(const uint8_t* data, std::size_t size) {
  if (StartsWith(data, size, "\x89PNG")) return ".png";
  if (StartsWith(data, size, "BM")) return ".bmp";
  if (StartsWith(data, size, "\xff\xd8")) return ".jpg";
  if (StartsWith(data, size, "8BPS")) return ".psd";
  return ".tga";  // TGA has no signature
}

}  // namespace fuzz
