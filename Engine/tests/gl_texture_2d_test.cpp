/*
 * Tests GLTexture2D, which copies a CPU-side Texture into an OpenGL 2D texture. Some tests read
 * the stored texture back or query its parameters. Others draw a full-target quad through
 * GLDrawTest's program and pixel helpers, so Bind must run before DrawQuad, which samples unit 0.
 * The suite also checks that Bind switches the active unit, that SetTextureData keeps the texture
 * name, that the caller's unpack alignment survives an upload, and that destruction deletes the
 * name.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gl_draw_test.h"
#include "opengl/gl_mesh.h"
#include "opengl/gl_texture_2d.h"
#include "resource/mesh.h"
#include "resource/texture.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// The four colours of kTwoByTwo, in its byte order, compared against what the drawing tests read
// back.
const Rgba kMagenta = {255, 0, 255, 255};
const Rgba kYellow = {255, 255, 0, 255};
const Rgba kBlack = {0, 0, 0, 255};
const Rgba kCyan = {0, 255, 255, 255};

// First row magenta, yellow; second row black, cyan.
const std::vector<unsigned char> kTwoByTwo = {255, 0,   255, 255, 255, 255, 0,   255,
                                              0,   0,   0,   255, 0,   255, 255, 255};

const std::string kTexturedVertex = PassThroughVertex("vec2", "texcoord", "v_uv");

// The `image` sampler is never assigned, so it keeps the GL default of unit 0, which is why every
// drawing test binds to unit 0.
const char* kTexturedFragment = R"(#version 150
uniform sampler2D image;
in vec2 v_uv;
out vec4 out_color;
void main() { out_color = texture(image, v_uv); })";

class GLTexture2DTest : public GLDrawTest {
 protected:
  // Draws a quad over the whole target whose texture coordinates run from (0, 0) at the
  // bottom-left to (extent, extent) at the top-right, sampling unit 0.
  void DrawQuad(float extent) {
    // An ASSERT in a void helper returns only from DrawQuad, so a failed program leaves the test
    // to fail on its pixel checks.
    ASSERT_NE(UseProgram(kTexturedVertex, kTexturedFragment), 0u);
    Mesh quad("quad", MeshType::Triangles);
    // Corners run counterclockwise from bottom-left; the UVs pair up with them, so (0, 0) sits
    // bottom-left and (extent, extent) top-right.
    quad.SetPositions({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    quad.SetUVs({0, 0, extent, 0, extent, extent, 0, extent});
    // Two triangles sharing the 0-2 diagonal cover the quad.
    quad.SetTriangles({0, 1, 2, 0, 2, 3});
    GLMesh copy(quad);
    copy.Render();
  }

  GLint Integer(GLenum name) {
    // Starts at -1 so a query GL never wrote cannot pass as a plausible 0.
    GLint value = -1;
    gl()->glGetIntegerv(name, &value);
    return value;
  }
};

// GL row 0 is the bottom of the image, so storing the CPU first row last puts magenta and yellow
// at t = 1.
TEST_F(GLTexture2DTest, StoresTheFirstRowLast) {
  Texture texture("t", 2, 2, kTwoByTwo.data());
  GLTexture2D copy(texture);
  std::vector<unsigned char> stored(16);
  gl()->glBindTexture(GL_TEXTURE_2D, copy.GetTexture());
  gl()->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
  gl()->glBindTexture(GL_TEXTURE_2D, 0);
  const std::vector<unsigned char> black_row_first = {0,   0, 0,   255, 0,   255, 255, 255,
                                                      255, 0, 255, 255, 255, 255, 0,   255};
  EXPECT_EQ(stored, black_row_first);
}

// The texture's first row shows at the top of the image (t = 1), its left column at s = 0.
TEST_F(GLTexture2DTest, FirstRowIsSampledAtTheTop) {
  Texture texture("t", 2, 2, kTwoByTwo.data());
  GLTexture2D copy(texture);
  copy.Bind(0);
  DrawQuad(1.0f);
  // Pixel's y grows upward: y 6 lies in the top half, where the first row (magenta, yellow) shows,
  // and y 1 in the bottom half.
  EXPECT_EQ(Pixel(1, 6), kMagenta);
  EXPECT_EQ(Pixel(6, 6), kYellow);
  EXPECT_EQ(Pixel(1, 1), kBlack);
  EXPECT_EQ(Pixel(6, 1), kCyan);
  EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Coordinates 0..2 show the image twice in each direction, texel for texel.
TEST_F(GLTexture2DTest, RepeatsAndSamplesTheNearestTexel) {
  Texture texture("t", 2, 2, kTwoByTwo.data());
  GLTexture2D copy(texture);
  // Passing GL_TEXTURE0 instead of 0 must reach the same unit, as BindMakesItsUnitActive checks.
  copy.Bind(GL_TEXTURE0);
  DrawQuad(2.0f);
  struct Expect {
    int x, y;
    Rgba rgba;
  };
  // Pixel columns 0-1 and 4-5 sample texel column 0; rows 2-3 and 6-7 the texture's first row.
  const Expect expected[] = {{0, 3, kMagenta}, {2, 3, kYellow}, {0, 1, kBlack}, {3, 0, kCyan},
                             {4, 7, kMagenta}, {7, 7, kYellow}, {5, 4, kBlack}, {7, 5, kCyan},
                             {6, 1, kCyan}};
  for (const Expect& e : expected) {
    EXPECT_EQ(Pixel(e.x, e.y), e.rgba) << e.x << ", " << e.y;
  }
}

TEST_F(GLTexture2DTest, RepeatsWithNearestFilteringAndHasMipmaps) {
  // Pixel content is irrelevant here; only sampling parameters and level sizes are read.
  Texture texture("t", 4, 2, std::vector<unsigned char>(32, 200).data());
  GLTexture2D copy(texture);
  gl()->glBindTexture(GL_TEXTURE_2D, copy.GetTexture());
  struct Parameter {
    GLenum name;
    GLint value;
  };
  const Parameter parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                  {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                  {GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                  {GL_TEXTURE_MAG_FILTER, GL_NEAREST}};
  for (const Parameter& p : parameters) {
    GLint value = 0;
    gl()->glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
    EXPECT_EQ(value, p.value) << std::hex << p.name;
  }
  // 4 x 2, 2 x 1, 1 x 1.
  const std::array<GLint, 3> widths = {4, 2, 1};
  for (GLint level = 0; level < 3; ++level) {
    GLint width = 0;
    gl()->glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, widths[level]) << "level " << level;
  }
  gl()->glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);  // the upload leaves nothing bound
}

TEST_F(GLTexture2DTest, BindMakesItsUnitActive) {
  Texture texture("t", 2, 2, kTwoByTwo.data());
  GLTexture2D copy(texture);
  const GLint name = static_cast<GLint>(copy.GetTexture());
  struct Case {
    unsigned int unit;
    GLint active;
  };
  // Unit 0 given as a plain index must become GL_TEXTURE0, while GL_TEXTURE0 + 3 is taken as it
  // stands.
  const Case cases[] = {{0, GL_TEXTURE0}, {GL_TEXTURE0 + 3, GL_TEXTURE0 + 3},
                        {GL_TEXTURE0, GL_TEXTURE0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // Both unit 5 and the expected unit are cleared, and unit 5 is left active, so passing proves
    // Bind itself changed the active unit and bound there.
    gl()->glActiveTexture(GL_TEXTURE0 + 5);
    gl()->glBindTexture(GL_TEXTURE_2D, 0);
    gl()->glActiveTexture(c.active);
    gl()->glBindTexture(GL_TEXTURE_2D, 0);
    gl()->glActiveTexture(GL_TEXTURE0 + 5);
    copy.Bind(c.unit);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), c.active);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), name);
  }
}

TEST_F(GLTexture2DTest, SetTextureDataReplacesTheImageUnderTheSameName) {
  Texture first("a", 2, 2, kTwoByTwo.data());
  const std::vector<unsigned char> blue = {0, 0, 255, 255};
  Texture second("b", 1, 1, blue.data());
  GLTexture2D copy(first);
  const uint32_t name = copy.GetTexture();
  // Replacing a 2 x 2 image with a 1 x 1 one resizes level 0 without generating a new name.
  copy.SetTextureData(second);
  EXPECT_EQ(copy.GetTexture(), name);
  gl()->glBindTexture(GL_TEXTURE_2D, name);
  GLint width = 0;
  gl()->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  std::vector<unsigned char> stored(4);
  gl()->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
  EXPECT_EQ(width, 1);
  EXPECT_EQ(stored, blue);
}

// Rows of odd widths are 4-byte aligned anyway; an unpack alignment set elsewhere is kept.
TEST_F(GLTexture2DTest, OddWidthsUploadWholeRowsAndKeepTheUnpackAlignment) {
  // A 3-texel row is 12 bytes. Under alignment 8, GL would read rows at a 16-byte stride, so
  // matching bytes prove the upload used a fitting alignment and then restored 8.
  std::vector<unsigned char> pixels(3 * 2 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i);
  Texture texture("t", 3, 2, pixels.data());
  gl()->glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  GLTexture2D copy(texture);
  EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 8);
  // Alignment 4 matches the 12-byte rows, so the readback packs tightly into `stored`.
  gl()->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<unsigned char> stored(pixels.size());
  gl()->glBindTexture(GL_TEXTURE_2D, copy.GetTexture());
  gl()->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
  // The expected readback is bytes 12..23 (CPU second row) followed by 0..11, because rows are
  // stored bottom-up.
  std::vector<unsigned char> flipped(pixels.begin() + 12, pixels.end());
  flipped.insert(flipped.end(), pixels.begin(), pixels.begin() + 12);
  EXPECT_EQ(stored, flipped);
}

TEST_F(GLTexture2DTest, EmptyTextureUploadsWithoutError) {
  // A 0 x 0 texture with null pixels must upload without raising a GL error.
  Texture texture("empty", 0, 0, nullptr);
  GLTexture2D copy(texture);
  EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTexture2DTest, DestructionDeletesTheTexture) {
  Texture texture("t", 2, 2, kTwoByTwo.data());
  uint32_t name = 0;
  {
    GLTexture2D copy(texture);
    name = copy.GetTexture();
    // The name stays valid while the copy lives, and glIsTexture turns false once its scope ends.
    EXPECT_TRUE(gl()->glIsTexture(name));
  }
  EXPECT_FALSE(gl()->glIsTexture(name));
}

}  // namespace
