#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the width and height that an image file declares, from its first bytes and without
// decoding anything, so that an image too large to keep is refused before the image library
// allocates for it. Knows the formats the texture importer decodes: PNG, JPEG, BMP, PSD, DDS,
// Radiance HDR and, for anything else, TGA (which has no signature).
namespace ImageHeader {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// True with the declared size, or false with a short reason ("truncated PNG header", ...).
bool ReadSize(const unsigned char* data, std::size_t size, Size* out, std::string* reason);

}  // namespace ImageHeader
