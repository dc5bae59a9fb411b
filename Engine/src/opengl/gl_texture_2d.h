#pragma once

#include <cstdint>

#include "resource/cacheable.h"
#include "resource/texture.h"

// GPU copy of a texture asset: one 2D texture object with mipmaps, repeating in S and T and
// filtered to the nearest texel.
//
// The texture's first pixel row is stored as the image's last, so that OpenGL's bottom row (t = 0)
// is the texture's last row and the first row appears at the top (t = 1). The Cacheable source
// points at the texture it was made from. Needs a current OpenGL context for construction,
// upload and binding; the texture name belongs to this copy alone. Destroyed without a context
// of its share group current, it leaves its name to be deleted on the next paint.
class GLTexture2D : public Cacheable {
 public:
  explicit GLTexture2D(const Texture& texture);
  ~GLTexture2D();

  GLTexture2D(const GLTexture2D&) = delete;
  GLTexture2D& operator=(const GLTexture2D&) = delete;

  // Replaces the image and its mipmaps from the texture, reusing the existing texture name.
  void SetTextureData(const Texture& texture);

  // Makes `unit` (GL_TEXTURE0 + n; 0 stands for GL_TEXTURE0) the active unit and binds the
  // texture there; the active unit stays at `unit`.
  void Bind(unsigned int unit) const;

  uint32_t GetTexture() const { return texture_; }

 private:
  uint32_t texture_ = 0;
  uint64_t share_group_ = 0;  // the group the name was made in
};
