/*
 * Builds a Texture's pixel storage in one of three ways: a fresh copy of the caller's bytes, an
 * adopted Pixels buffer with its own deleter, or an adopted string whose pixels start at `offset`.
 * Every constructor ends by pointing data_ at wherever the pixels live, so GetPixels needs no
 * branch.
 */
#include "resource/texture.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace {

// The deleter for pixels_ in the two constructors that adopt no Pixels buffer; it matches the
// new[] of the copying one.
void DeleteArray(unsigned char* pixels) { delete[] pixels; }

// Computed in size_t: width * height * 4 overflows 32 bits from 32768 x 32768 on.
std::size_t SizeOf(unsigned width, unsigned height) {
  return static_cast<std::size_t>(width) * height * 4;
}

}  // namespace

Texture::Texture(const std::string& name, unsigned width, unsigned height,
                 const unsigned char* rgba)
    : Asset(name),
      width_(width),
      height_(height),
      size_(SizeOf(width, height)),
      pixels_(nullptr, &DeleteArray) {
  assert(rgba != nullptr || size_ == 0);
  if (size_ != 0) {
    pixels_.reset(new unsigned char[size_]);
    std::memcpy(pixels_.get(), rgba, size_);
  }
  data_ = pixels_.get();
}

Texture::Texture(const std::string& name, unsigned width, unsigned height, Pixels rgba)
    : Asset(name),
      width_(width),
      height_(height),
      size_(SizeOf(width, height)),
      pixels_(std::move(rgba)) {
  assert(pixels_ != nullptr || size_ == 0);
  data_ = pixels_.get();
}

Texture::Texture(const std::string& name, unsigned width, unsigned height, std::string buffer,
                 std::size_t offset)
    : Asset(name),
      width_(width),
      height_(height),
      size_(SizeOf(width, height)),
      pixels_(nullptr, &DeleteArray),
      buffer_(std::move(buffer)) {
  assert(offset <= buffer_.size() && buffer_.size() - offset >= size_);
  // An empty image leaves data_ null, as in the copying constructor, rather than pointing into the
  // buffer.
  data_ = size_ == 0 ? nullptr : reinterpret_cast<const unsigned char*>(buffer_.data()) + offset;
}
