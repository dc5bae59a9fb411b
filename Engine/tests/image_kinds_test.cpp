// The rarer kinds of BMP, TGA and Radiance HDR files: each is written here, byte by byte, from
// known colours, and must import (through the image helper, and in this process as the shipped
// images are) to those colours, or be refused with a reason that names its kind. Never wrong
// pixels without a word.
//
// The picture is 5 x 3 pixels: columns of grey from black (left) to white (right), except the
// top left pixel, which is red, so that a picture turned over or mirrored shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "file_io_exception.h"
#include "resource/importers.h"
#include "resource/texture.h"
#include "scratch_folder_test.h"

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;

struct Colour {
  double r, g, b, a;  // 0 to 1
};

Colour PictureAt(int x, int y) {
  if (x == 0 && y == 0) return {1, 0, 0, 1};
  const double v = x / double(kWidth - 1);
  return {v, v, v, 1};
}

using Rgba = std::vector<unsigned char>;  // rows top first, 4 bytes a pixel

// A value of 0 to 1 in `bits` bits, and such a value read back to 8 bits.
uint32_t Quantised(double v, unsigned bits) {
  return uint32_t(std::lround(v * double((uint64_t{1} << bits) - 1)));
}
unsigned char Full(uint32_t q, unsigned bits) {
  return static_cast<unsigned char>(std::lround(q * 255.0 / double((uint64_t{1} << bits) - 1)));
}

std::string Little16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Little32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

unsigned Bits(uint32_t mask) {
  unsigned n = 0;
  for (; mask != 0; mask >>= 1) n += mask & 1;
  return n;
}
unsigned Shift(uint32_t mask) {
  unsigned s = 0;
  while (mask != 0 && (mask >> s & 1) == 0) ++s;
  return s;
}

// --- BMP ---

struct BmpLayout {
  uint32_t header = 40;       // info header size: 12 (OS/2 1.x), 40, 56, 64 (OS/2 2.x), 108, 124
  uint32_t bits = 24;
  uint32_t compression = 0;   // 0 none, 3 bit fields, 6 alpha bit fields, ...
  uint32_t masks[4] = {};     // red, green, blue, alpha
  std::vector<Colour> palette;
  uint32_t colours_used = 0;  // the header's palette length; 0: 2^bits
};

// The file, rows bottom first, from one value a pixel.
std::string Bmp(const BmpLayout& layout, const std::function<uint32_t(int, int)>& value) {
  const uint32_t stride = (kWidth * layout.bits + 31) / 32 * 4;
  std::string pixels;
  for (int y = kHeight - 1; y >= 0; --y) {
    std::string row;
    uint32_t pending = 0, count = 0;
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t v = value(x, y);
      if (layout.bits >= 8) {
        for (uint32_t i = 0; i < layout.bits / 8; ++i) row += char(v >> (8 * i));
        continue;
      }
      pending = pending << layout.bits | v;
      count += layout.bits;
      if (count == 8) {
        row += char(pending);
        pending = count = 0;
      }
    }
    if (count > 0) row += char(pending << (8 - count));
    row.resize(stride, '\0');
    pixels += row;
  }
  const bool os2 = layout.header == 12;
  std::string info;
  if (os2) {
    info = Little32(12) + Little16(kWidth) + Little16(kHeight) + Little16(1) +
           Little16(layout.bits);
  } else {
    info = Little32(layout.header) + Little32(kWidth) + Little32(kHeight) + Little16(1) +
           Little16(layout.bits) + Little32(layout.compression) +
           Little32(uint32_t(pixels.size())) + Little32(2835) + Little32(2835) +
           Little32(layout.colours_used) + Little32(0);
    if (layout.header > 40) {
      // OS/2 2.x headers (64 bytes) hold no bit fields: their fields are left 0.
      if (layout.header != 64)
        for (uint32_t mask : layout.masks) info += Little32(mask);
      if (layout.header >= 108) info += Little32(0x73524742);  // "sRGB"
      info.resize(layout.header, '\0');
    } else if (layout.compression == 3) {
      for (int i = 0; i < 3; ++i) info += Little32(layout.masks[i]);
    } else if (layout.compression == 6) {
      for (uint32_t mask : layout.masks) info += Little32(mask);
    }
  }
  for (const Colour& c : layout.palette) {
    info += {char(Quantised(c.b, 8)), char(Quantised(c.g, 8)), char(Quantised(c.r, 8))};
    if (!os2) info += '\0';
  }
  const uint32_t offset = 14 + uint32_t(info.size());
  return "BM" + Little32(offset + uint32_t(pixels.size())) + Little32(0) + Little32(offset) + info +
         pixels;
}

// In the bit-field pictures the second column is transparent where the file has alpha.
double AlphaAt(int x) { return x == 1 ? 0 : 1; }

// A bit-field BMP of the picture, with the pixels it must decode to.
std::string BitFieldBmp(const BmpLayout& layout, Rgba* expected) {
  const auto value = [&](int x, int y) {
    const Colour c = PictureAt(x, y);
    const double channels[4] = {c.r, c.g, c.b, AlphaAt(x)};
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      if (layout.masks[i] != 0)
        v |= Quantised(channels[i], Bits(layout.masks[i])) << Shift(layout.masks[i]);
    return v;
  };
  expected->clear();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Colour c = PictureAt(x, y);
      const double channels[4] = {c.r, c.g, c.b, AlphaAt(x)};
      for (int i = 0; i < 4; ++i) {
        const unsigned n = Bits(layout.masks[i]);
        expected->push_back(n == 0 ? 255 : Full(Quantised(channels[i], n), n));
      }
    }
  return Bmp(layout, value);
}

BmpLayout Fields(uint32_t header, uint32_t bits, uint32_t compression, uint32_t r, uint32_t g,
                 uint32_t b, uint32_t a) {
  BmpLayout layout;
  layout.header = header;
  layout.bits = bits;
  layout.compression = compression;
  layout.masks[0] = r;
  layout.masks[1] = g;
  layout.masks[2] = b;
  layout.masks[3] = a;
  return layout;
}

// A palette BMP of the picture: black, red, mid grey (for every inner column) and white.
std::string PaletteBmp(uint32_t header, uint32_t bits, bool short_palette, Rgba* expected) {
  BmpLayout layout;
  layout.header = header;
  layout.bits = bits;
  layout.palette = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 0.5, 0.5, 1}, {1, 1, 1, 1}};
  if (short_palette) {
    layout.colours_used = header == 12 ? 0 : 4;
  } else {
    layout.palette.resize(std::size_t{1} << bits, Colour{0, 0, 0, 1});
  }
  const auto index = [](int x, int y) -> uint32_t {
    if (x == 0 && y == 0) return 1;
    return x == 0 ? 0 : x == kWidth - 1 ? 3 : 2;
  };
  expected->clear();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Colour c = layout.palette[index(x, y)];
      expected->insert(expected->end(), {Full(Quantised(c.r, 8), 8), Full(Quantised(c.g, 8), 8),
                                         Full(Quantised(c.b, 8), 8), 255});
    }
  return Bmp(layout, index);
}

// A 24-bit BMP with an OS/2 2.x header (64 bytes) whose compression 4 is 24-bit run-length: each
// row one run of five pixels.
std::string RunLength24Bmp() {
  std::string data;
  for (int y = 0; y < kHeight; ++y) data += std::string("\x05\xff\xff\xff", 4);
  data += std::string("\x00\x01", 2);
  std::string info = Little32(64) + Little32(kWidth) + Little32(kHeight) + Little16(1) +
                     Little16(24) + Little32(4) + Little32(uint32_t(data.size())) +
                     Little32(2835) + Little32(2835) + Little32(0) + Little32(0);
  info.resize(64, '\0');
  const uint32_t offset = 14 + 64;
  return "BM" + Little32(offset + uint32_t(data.size())) + Little32(0) + Little32(offset) + info +
         data;
}

// --- TGA ---

struct TgaLayout {
  bool mapped = false;
  uint32_t bits = 24;         // true colour: 16, 24 or 32
  uint32_t entry_bits = 24;   // colour-map entries: 15, 16, 24 or 32
  uint32_t first_index = 0;   // the colour map's first entry index
  bool unused_map = false;    // a true-colour file that carries a colour map
  bool right = false, top = false;  // the origin
  bool run_length = false;
};

std::string TgaColour(const Colour& c, uint32_t bits) {
  if (bits == 15 || bits == 16) {
    const uint32_t v = Quantised(c.r, 5) << 10 | Quantised(c.g, 5) << 5 | Quantised(c.b, 5) |
                       (bits == 16 ? 0x8000 : 0);
    return Little16(v);
  }
  std::string out = {char(Quantised(c.b, 8)), char(Quantised(c.g, 8)), char(Quantised(c.r, 8))};
  if (bits == 32) out += char(255);
  return out;
}

std::string Tga(const TgaLayout& layout, Rgba* expected) {
  // The colours of the picture, in first-seen order, are the colour map's entries.
  std::vector<Colour> colours;
  const auto index_of = [&colours](const Colour& c) {
    for (std::size_t i = 0; i < colours.size(); ++i)
      if (colours[i].r == c.r && colours[i].g == c.g && colours[i].b == c.b) return i;
    colours.push_back(c);
    return colours.size() - 1;
  };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) index_of(PictureAt(x, y));
  std::string map;
  const bool has_map = layout.mapped || layout.unused_map;
  if (layout.mapped)
    for (const Colour& c : colours) map += TgaColour(c, layout.entry_bits);
  if (layout.unused_map)
    for (int i = 0; i < 7; ++i) map += TgaColour(Colour{0.5, 0.25, 1, 1}, 24);
  const uint32_t type = (layout.mapped ? 1 : 2) + (layout.run_length ? 8 : 0);
  const uint32_t alpha = layout.mapped ? 0 : layout.bits == 16 ? 1 : layout.bits == 32 ? 8 : 0;
  std::string out = {0, char(has_map ? 1 : 0), char(type)};
  out += Little16(has_map ? layout.first_index : 0);
  out += Little16(layout.mapped ? uint32_t(colours.size()) : layout.unused_map ? 7 : 0);
  out += char(has_map ? (layout.mapped ? layout.entry_bits : 24) : 0);
  out += Little16(0) + Little16(0) + Little16(kWidth) + Little16(kHeight);
  out += char(layout.mapped ? 8 : layout.bits);
  out += char(alpha | (layout.right ? 0x10 : 0) | (layout.top ? 0x20 : 0));
  out += map;
  for (int row = 0; row < kHeight; ++row) {
    const int y = layout.top ? row : kHeight - 1 - row;
    if (layout.run_length) out += char(kWidth - 1);  // the row as one raw packet
    for (int column = 0; column < kWidth; ++column) {
      const int x = layout.right ? kWidth - 1 - column : column;
      const Colour c = PictureAt(x, y);
      if (layout.mapped) {
        out += char(layout.first_index + index_of(c));
      } else {
        out += TgaColour(c, layout.bits);
      }
    }
  }
  const uint32_t stored = layout.mapped ? layout.entry_bits : layout.bits;
  const unsigned channel_bits = stored == 15 || stored == 16 ? 5 : 8;
  expected->clear();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Colour c = PictureAt(x, y);
      expected->insert(expected->end(), {Full(Quantised(c.r, channel_bits), channel_bits),
                                         Full(Quantised(c.g, channel_bits), channel_bits),
                                         Full(Quantised(c.b, channel_bits), channel_bits), 255});
    }
  return out;
}

// --- Radiance HDR: a pixel is R, G, B mantissas and a shared exponent E, light m * 2^(E - 136);
// 1.0 is 128, 128, 128, 129. ---

struct Rgbe {
  unsigned char r, g, b, e;
};

std::string HdrHeader(int width, int height) {
  return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
         std::to_string(width) + "\n";
}

void AppendExpected(const Rgbe& p, Rgba* expected) {
  for (unsigned char m : {p.r, p.g, p.b}) {
    const double light = p.e == 0 ? 0 : m * std::ldexp(1.0, p.e - 136);
    expected->push_back(static_cast<unsigned char>(std::lround(std::min(1.0, light) * 255)));
  }
  expected->push_back(255);
}

Rgbe HdrGrey(double v) {
  const auto m = static_cast<unsigned char>(std::lround(v * 128));
  return {m, m, m, static_cast<unsigned char>(m != 0 ? 129 : 0)};
}

// 130 x 2 pixels in rows of the run-length form: each channel a literal packet of 128 bytes
// (the longest there is), then a run of 2.
constexpr int kWideHdr = 130;
std::string LiteralPacketHdr(Rgba* expected) {
  const auto at = [](int x, int y) -> Rgbe {
    if (x == 0 && y == 0) return {128, 0, 0, 129};
    return x >= 128 ? HdrGrey(1) : HdrGrey((x % 5) / 4.0);
  };
  std::string out = HdrHeader(kWideHdr, 2);
  expected->clear();
  for (int y = 0; y < 2; ++y) {
    out += {2, 2, char(kWideHdr >> 8), char(kWideHdr & 0xFF)};
    for (int channel = 0; channel < 4; ++channel) {
      out += char(128);
      for (int x = 0; x < 128; ++x) {
        const Rgbe p = at(x, y);
        out += char((&p.r)[channel]);
      }
      const Rgbe last = at(128, y);
      out += {char(128 + 2), char((&last.r)[channel])};
    }
    for (int x = 0; x < kWideHdr; ++x) AppendExpected(at(x, y), expected);
  }
  return out;
}

// Flat pixels whose exponents lie far from 128, in multiples of 32 and between.
std::string ExponentsHdr(Rgba* expected) {
  const Rgbe table[] = {{128, 128, 128, 96}, {128, 128, 128, 160}, {200, 1, 0, 160},
                        {255, 255, 255, 64}, {128, 128, 128, 192}, {128, 128, 128, 32},
                        {1, 2, 1, 224},      {255, 255, 255, 97},  {64, 64, 64, 130}};
  std::string out = HdrHeader(kWidth, kHeight);
  expected->clear();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgbe p = x == 0 && y == 0 ? Rgbe{128, 0, 0, 129} : table[(y * kWidth + x) % 9];
      out += {char(p.r), char(p.g), char(p.b), char(p.e)};
      AppendExpected(p, expected);
    }
  return out;
}

// Rows of the old run-length form: a pixel 1, 1, 1, n repeats the one before it n times.
std::string OldRunLengthHdr() {
  std::string out = HdrHeader(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    out += std::string(y == 0 ? "\x80\x00\x00\x81" : "\x00\x00\x00\x00", 4) +
           std::string("\x80\x80\x80\x81\x01\x01\x01\x03", 8);
  return out;
}

// --- The imports ---

class ImageKindsTest : public ScratchFolderTest {
 protected:
  // Imports `bytes` both ways and checks the pixels: every channel within one level.
  void ExpectPixels(const std::string& file, const std::string& bytes, const Rgba& expected,
                    int width = kWidth, int height = kHeight) {
    const std::string path = Write(file, bytes);
    for (bool helper : {true, false}) {
      SCOPED_TRACE(helper ? "through the helper" : "in process");
      std::unique_ptr<Texture> texture;
      try {
        texture = helper ? Importers::ImportTexture("Kind", path)
                         : Importers::ImportTextureInProcess("Kind", path);
      } catch (const FileIOException& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      ASSERT_EQ(texture->GetWidth(), unsigned(width));
      ASSERT_EQ(texture->GetHeight(), unsigned(height));
      ASSERT_EQ(texture->GetPixelsSize(), expected.size());
      int wrong = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const int got = texture->GetPixels()[i];
        if (std::abs(got - int(expected[i])) > 1 && ++wrong <= 4)
          ADD_FAILURE() << "pixel " << i / 4 % width << ", " << i / 4 / width << " channel "
                        << i % 4 << ": " << got << " instead of " << int(expected[i]);
      }
      EXPECT_EQ(wrong, 0) << "channels off by more than one level";
    }
  }

  // Imports `bytes` both ways and expects the refusal `reason`.
  void ExpectRefused(const std::string& file, const std::string& bytes, const std::string& reason) {
    const std::string path = Write(file, bytes);
    for (bool helper : {true, false}) {
      SCOPED_TRACE(helper ? "through the helper" : "in process");
      std::string message = "no exception";
      try {
        if (helper) {
          Importers::ImportTexture("Kind", path);
        } else {
          Importers::ImportTextureInProcess("Kind", path);
        }
      } catch (const FileIOException& e) {
        message = e.what();
      }
      EXPECT_EQ(message, "Failed to import image \"" + path + "\": " + reason);
    }
  }
};

// 16-bit BMP, with and without bit fields, and bit fields of every width up to 8: a full channel
// is 255, whatever its bits, and the alpha bits are read. Palettes shorter than their bit depth
// allows, in a Windows header that says how long, and a whole OS/2 palette, read as they are.
TEST_F(ImageKindsTest, BmpsDecodeToTheirColours) {
  const struct {
    const char* file;
    BmpLayout layout;
  } fields[] = {
      {"rgb555.bmp", Fields(40, 16, 0, 0x7C00, 0x03E0, 0x001F, 0)},
      {"os2-rgb555.bmp", Fields(64, 16, 0, 0x7C00, 0x03E0, 0x001F, 0)},
      {"rgb555-bit-fields.bmp", Fields(40, 16, 3, 0x7C00, 0x03E0, 0x001F, 0)},
      {"rgb565-bit-fields.bmp", Fields(40, 16, 3, 0xF800, 0x07E0, 0x001F, 0)},
      {"argb1555.bmp", Fields(124, 16, 3, 0x7C00, 0x03E0, 0x001F, 0x8000)},
      {"argb4444.bmp", Fields(108, 16, 3, 0x0F00, 0x00F0, 0x000F, 0xF000)},
      {"rgb231.bmp", Fields(40, 16, 3, 0x30, 0x0E, 0x01, 0)},
      {"xrgb8888.bmp", Fields(40, 32, 3, 0xFF0000, 0xFF00, 0xFF, 0)},
      {"argb8888.bmp", Fields(124, 32, 3, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)},
  };
  for (const auto& c : fields) {
    SCOPED_TRACE(c.file);
    Rgba expected;
    const std::string bytes = BitFieldBmp(c.layout, &expected);
    ExpectPixels(c.file, bytes, expected);
  }
  const struct {
    const char* file;
    uint32_t header, bits;
    bool short_palette;
  } palettes[] = {
      {"short-palette-4.bmp", 40, 4, true},
      {"short-palette-8.bmp", 40, 8, true},
      {"os2-palette-8.bmp", 12, 8, false},
  };
  for (const auto& c : palettes) {
    SCOPED_TRACE(c.file);
    Rgba expected;
    const std::string bytes = PaletteBmp(c.header, c.bits, c.short_palette, &expected);
    ExpectPixels(c.file, bytes, expected);
  }
}

// The BMP kinds that are not read are refused with their kind named, never with a word about
// the size or the format, and never as pixels.
TEST_F(ImageKindsTest, UnreadBmpKindsAreRefusedByName) {
  Rgba unused;
  const struct {
    const char* file;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"header-56.bmp", BitFieldBmp(Fields(56, 16, 3, 0x7C00, 0x03E0, 0x001F, 0x8000), &unused),
       "BMP with a 56-byte header is not supported"},
      {"alpha-bit-fields.bmp",
       BitFieldBmp(Fields(40, 32, 6, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), &unused),
       "BMP with alpha bit fields after a 40-byte header is not supported"},
      {"rgb-10-11-10.bmp", BitFieldBmp(Fields(40, 32, 3, 0xFFC00000, 0x3FF800, 0x7FE, 0), &unused),
       "BMP bit fields of more than 8 bits are not supported"},
      {"argb-1-9-2-4.bmp", BitFieldBmp(Fields(124, 16, 3, 0x7FC0, 0x30, 0x0F, 0x8000), &unused),
       "BMP bit fields of more than 8 bits are not supported"},
      {"palette-2.bmp", PaletteBmp(40, 2, false, &unused), "2-bit BMP is not supported"},
      {"os2-short-palette-4.bmp", PaletteBmp(12, 4, true, &unused),
       "OS/2 bitmaps with a short palette are not supported"},
      {"os2-short-palette-8.bmp", PaletteBmp(12, 8, true, &unused),
       "OS/2 bitmaps with a short palette are not supported"},
      {"run-length-24.bmp", RunLength24Bmp(), "run-length compressed BMP is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ExpectRefused(c.file, c.bytes, c.reason);
  }
}

// True colour from each of the four origins, uncompressed and run-length, 16-bit true colour and
// colour maps of 15-, 16-, 24- and 32-bit entries: the red pixel stays top left, and a full 5-bit
// channel is 255.
TEST_F(ImageKindsTest, TgasDecodeTheRightWayRound) {
  std::vector<std::pair<std::string, TgaLayout>> cases;
  for (bool run_length : {false, true})
    for (bool top : {false, true})
      for (bool right : {false, true}) {
        TgaLayout layout;
        layout.top = top;
        layout.right = right;
        layout.run_length = run_length;
        cases.emplace_back(std::string(run_length ? "rle-" : "") + (top ? "top-" : "bottom-") +
                               (right ? "right" : "left") + ".tga",
                           layout);
      }
  TgaLayout sixteen;
  sixteen.bits = 16;
  sixteen.right = true;
  cases.emplace_back("16-bit-right.tga", sixteen);
  for (uint32_t entry : {15u, 16u, 24u, 32u})
    for (bool run_length : {false, true}) {
      TgaLayout mapped;
      mapped.mapped = true;
      mapped.entry_bits = entry;
      mapped.run_length = run_length;
      mapped.right = run_length;
      mapped.top = entry != 16;
      cases.emplace_back(std::string(run_length ? "rle-" : "") + "mapped-" +
                             std::to_string(entry) + ".tga",
                         mapped);
    }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Rgba expected;
    const std::string bytes = Tga(c.second, &expected);
    ExpectPixels(c.first, bytes, expected);
  }
}

// Colour maps that start past index 0, and true colour that carries a colour map, are refused by
// name; colour maps of 16-bit entries cut short as damaged.
TEST_F(ImageKindsTest, UnreadTgaKindsAreRefusedByName) {
  std::vector<std::tuple<std::string, TgaLayout, std::string>> cases;
  for (bool run_length : {false, true}) {
    TgaLayout layout;
    layout.mapped = true;
    layout.first_index = 39;
    layout.run_length = run_length;
    cases.emplace_back(run_length ? "rle-mapped-from-39.tga" : "mapped-from-39.tga", layout,
                       "colour-mapped TGA whose colour map starts past index 0 is not supported");
  }
  TgaLayout unused_map;
  unused_map.bits = 16;
  unused_map.unused_map = true;
  cases.emplace_back("16-bit-with-a-colour-map.tga", unused_map,
                     "TGA that holds a colour map it does not use is not supported");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::get<0>(c));
    Rgba unused;
    ExpectRefused(std::get<0>(c), Tga(std::get<1>(c), &unused), std::get<2>(c));
  }
  // Colour maps of 16-bit entries whose pixels end early, uncompressed and run-length.
  for (bool run_length : {false, true}) {
    TgaLayout layout;
    layout.mapped = true;
    layout.entry_bits = 16;
    layout.run_length = run_length;
    Rgba unused;
    const std::string whole = Tga(layout, &unused);
    const std::string file = run_length ? "cut-rle-mapped-16.tga" : "cut-mapped-16.tga";
    SCOPED_TRACE(file);
    ExpectRefused(file, whole.substr(0, whole.size() - 3),
                  "damaged or incomplete TGA data (its pixels are cut short)");
  }
}

// HDR rows of the run-length form with literal packets of 128 bytes, and light of every
// exponent: far below 128 is black, far above white.
TEST_F(ImageKindsTest, HdrDecodesToItsLight) {
  Rgba expected;
  std::string bytes = LiteralPacketHdr(&expected);
  ExpectPixels("literal-128.hdr", bytes, expected, kWideHdr, 2);
  bytes = ExponentsHdr(&expected);
  ExpectPixels("exponents.hdr", bytes, expected);
}

TEST_F(ImageKindsTest, OldRunLengthHdrIsRefusedByName) {
  ExpectRefused("old-run-length.hdr", OldRunLengthHdr(),
                "HDR of the old run-length form is not supported");
}

}  // namespace
