#include "opengl/gl_texture_2d.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <cstddef>
#include <cstring>
#include <vector>

#include "opengl/current_functions.h"
#include "opengl/gl_name_release.h"

// A copy only reads its source's version; the pointer is non-const because Cacheable is shared
// with the assets.
GLTexture2D::GLTexture2D(const Texture& texture)
    : Cacheable(const_cast<Texture*>(&texture), 0), share_group_(CurrentShareGroup()) {
  CurrentFunctions()->glGenTextures(1, &texture_);
  SetTextureData(texture);
}

GLTexture2D::~GLTexture2D() { ReleaseGLNames(share_group_, GLNameKind::Texture, &texture_, 1); }

void GLTexture2D::SetTextureData(const Texture& texture) {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  const std::size_t width = texture.GetWidth();
  const std::size_t height = texture.GetHeight();
  const std::size_t row_bytes = width * 4;

  std::vector<unsigned char> flipped(row_bytes * height);
  const unsigned char* pixels = texture.GetPixels();
  for (std::size_t row = 0; row < height; ++row) {
    std::memcpy(flipped.data() + (height - 1 - row) * row_bytes, pixels + row * row_bytes,
                row_bytes);
  }

  // The upload goes through the active unit, whose texture a draw in progress may still need
  // (a material binds its textures one unit after another, making each copy on the way): the
  // unit gets its texture back afterwards.
  GLint previous = 0;
  gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  gl->glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows of 4-byte pixels are always 4-aligned, but a caller may have left another alignment.
  GLint alignment = 4;
  gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                   static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.empty() ? nullptr : flipped.data());
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // An empty image has no levels to derive.
  if (!flipped.empty()) gl->glGenerateMipmap(GL_TEXTURE_2D);
  gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void GLTexture2D::Bind(unsigned int unit) const {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  gl->glActiveTexture(unit == 0 ? GL_TEXTURE0 : unit);
  gl->glBindTexture(GL_TEXTURE_2D, texture_);
}
