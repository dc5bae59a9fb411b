#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

  AssetType GetType() const override { return AssetType::Texture; }

  unsigned GetWidth() const { return width_; }
  unsigned GetHeight() const { return height_; }
  const unsigned char* GetPixels() const { return pixels_.data(); }
  std::size_t GetPixelsSize() const { return pixels_.size(); }

 private:
  unsigned width_;
  unsigned height_;
  std::vector<unsigned char> pixels_;
};
