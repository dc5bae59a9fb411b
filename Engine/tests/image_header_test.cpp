/*
 * Tests ImageHeader::ReadSize against hand-built PNG, JPEG, BMP, PSD, DDS, Radiance HDR and TGA
 * headers. Each table case gives the bytes and the expected outcome: on success the declared width
 * and height, on refusal any non-empty reason.
 */
#include "resource/image_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Big-endian 32-bit. Little16 keeps only the two low bytes, so Little32 is the low half followed
// by the high half.
std::string Big32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Little16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Little32(uint32_t v) { return Little16(v) + Little16(v >> 16); }

std::string Png(uint32_t w, uint32_t h) {
  // Signature, IHDR length 13 and type, then width and height: 24 bytes, so substr(0, 20) ends
  // before the height.
  return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(w) + Big32(h);
}

// The APP0 length 6 counts its own two bytes plus "JFIF". The height starts at byte 16, so
// substr(0, 17) cuts it.
std::string Jpeg(uint16_t w, uint16_t h) {
  // SOI, an APP0 segment to skip, fill bytes, then a baseline frame header.
  return std::string("\xFF\xD8\xFF\xE0", 4) + std::string("\x00\x06" "JFIF", 6) +
         std::string("\xFF\xFF\xC0\x00\x0B\x08", 6) + char(h >> 8) + char(h) + char(w >> 8) +
         char(w) + std::string("\x01\x01\x11\x00", 4);
}

std::string Bmp(int32_t w, int32_t h) {
  // A 14-byte file header, then a 40-byte info header. A negative height (top-down rows) must
  // still read as its magnitude, so -200 gives 200.
  return "BM" + std::string(12, '\0') + Little32(40) + Little32(uint32_t(w)) +
         Little32(uint32_t(h)) + std::string(20, '\0');
}

std::string Dds(uint32_t w, uint32_t h, bool cube) {
  // Size 124 and flags, then the height before the width. The field padded to byte 112 holds cube
  // flags: 0xFE00 expects the height times six, so 64 becomes 384.
  std::string header = "DDS " + Little32(124) + Little32(0) + Little32(h) + Little32(w);
  header.resize(112, '\0');
  return header + Little32(cube ? 0xFE00 : 0);
}

struct Case {
  const char* name;
  std::string bytes;
  bool ok;
  uint32_t width;
  uint32_t height;
};

TEST(ImageHeaderTest, ReadsTheDeclaredSizeOfEachFormat) {
  // TGA needs only bytes 12 to 15: 16 bytes pass, 15 do not.
  const Case cases[] = {
      {"Png", Png(640, 480), true, 640, 480},
      {"PngTruncated", Png(640, 480).substr(0, 20), false, 0, 0},
      {"Jpeg", Jpeg(1024, 768), true, 1024, 768},
      {"JpegWithoutFrame", std::string("\xFF\xD8\xFF\xD9", 4), false, 0, 0},
      {"JpegFrameCut", Jpeg(10, 10).substr(0, 17), false, 0, 0},
      {"Bmp", Bmp(300, 200), true, 300, 200},
      {"BmpTopDown", Bmp(300, -200), true, 300, 200},
      {"BmpCoreHeader",
       "BM" + std::string(12, '\0') + Little32(12) + Little16(7) + Little16(9) +
           std::string("\1\0\x18\0", 4),
       true, 7, 9},
      {"Psd", "8BPS" + std::string(10, '\0') + Big32(30) + Big32(40), true, 40, 30},
      {"Dds", Dds(256, 128, false), true, 256, 128},
      {"DdsCubeStacksSixFaces", Dds(64, 64, true), true, 64, 384},
      {"DdsTruncated", Dds(64, 64, false).substr(0, 60), false, 0, 0},
      {"Hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 12 +X 34\n", true, 34, 12},
      {"HdrOtherOrientation", "#?RGBE\n\n+X 34 -Y 12\n", false, 0, 0},
      {"HdrHugeNumber", "#?RGBE\n\n-Y 12345678901 +X 1\n", false, 0, 0},
      {"Tga", std::string(12, '\0') + Little16(32772) + Little16(15622) + std::string("\x20\x00", 2),
       true,
       32772, 15622},
      {"TgaTruncated", std::string(15, '\1'), false, 0, 0},
      {"TgaCutAfterTheHeight", std::string(12, '\0') + Little16(3) + Little16(2), true, 3, 2},
      {"NoPixels", Png(0, 10), false, 0, 0},
      {"Empty", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageHeader::Size size;
    std::string reason;
    const bool ok = ImageHeader::ReadSize(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                          c.bytes.size(), &size, &reason);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
    } else {
      // A refusal must always explain itself.
      EXPECT_FALSE(reason.empty());
    }
  }
}

}  // namespace
