#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "resource/asset.h"
#include "resource/cacheable.h"

// An immutable RGBA image asset.
//
// Pixels are 8-bit R, G, B, A, rows stored back to back in the order given to the constructor
// (first row first), width * height * 4 bytes in all. Its version stays 0: the content never
// changes after construction.
class Texture : public Asset, public Cacheable {
 public:
  // Copies width * height * 4 bytes from rgba; the caller keeps its buffer.
  Texture(const std::string& name, unsigned width, unsigned height, const unsigned char* rgba);

  // A pixel buffer together with the function that frees it.
  using Pixels = std::unique_ptr<unsigned char[], void (*)(unsigned char*)>;

  // Takes over width * height * 4 bytes as they are, without copying them (an importer hands
  // over the image library's buffer).
  Texture(const std::string& name, unsigned width, unsigned height, Pixels rgba);

  // Takes over `buffer`, whose bytes from `offset` on are the width * height * 4 bytes of pixels
  // (an importer hands over the import helper's answer as it arrived, without copying it).
  Texture(const std::string& name, unsigned width, unsigned height, std::string buffer,
          std::size_t offset);

  AssetType GetType() const override { return AssetType::Texture; }

  unsigned GetWidth() const { return width_; }
  unsigned GetHeight() const { return height_; }
  const unsigned char* GetPixels() const { return data_; }
  std::size_t GetPixelsSize() const { return size_; }

 private:
  unsigned width_;
  unsigned height_;
  std::size_t size_;
  Pixels pixels_;
  std::string buffer_;  // holds the pixels instead of pixels_ when given a buffer
  const unsigned char* data_;
};
