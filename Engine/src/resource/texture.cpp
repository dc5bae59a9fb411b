#include "resource/texture.h"

#include <cassert>

Texture::Texture(const std::string& name, unsigned width, unsigned height,
                 const unsigned char* rgba)
    : Asset(name), width_(width), height_(height) {
  // Computed in size_t: width * height * 4 overflows 32 bits from 32768 x 32768 on.
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  assert(rgba != nullptr || size == 0);
  if (size != 0) pixels_.assign(rgba, rgba + size);
}
