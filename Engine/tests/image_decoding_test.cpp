// The image files users bring, as the editor imports them (through the image helper): every
// common variant of every format decodes, the same way up as the PNG of the same picture, and
// to the same pixels in every build.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "file_io_exception.h"
#include "logger.h"
#include "resource/importers.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"
#include "scratch_folder_test.h"

namespace {

class ImageDecodingTest : public ScratchFolderTest {};

// --- The picture: 16 x 16 in four flat quadrants, so that a lossy format keeps each colour
// in the middle of its quadrant. ---

struct Rgb {
  unsigned char r, g, b;
};
constexpr int kSide = 16;
constexpr Rgb kTopLeft{255, 0, 0}, kTopRight{0, 255, 0}, kBottomLeft{0, 0, 255},
    kBottomRight{255, 255, 255};

Rgb PictureAt(int x, int y) {
  if (y < kSide / 2) return x < kSide / 2 ? kTopLeft : kTopRight;
  return x < kSide / 2 ? kBottomLeft : kBottomRight;
}

// The picture as RGBA, rows top first: what every import must give.
std::vector<unsigned char> PictureRgba() {
  std::vector<unsigned char> out;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Rgb c = PictureAt(x, y);
      out.insert(out.end(), {c.r, c.g, c.b, 255});
    }
  return out;
}

QImage PictureImage() {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Rgb c = PictureAt(x, y);
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return image;
}

std::string Saved(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(95);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return bytes.toStdString();
}

// --- A PNG writer for the variants Qt does not write: any bit depth, palettes, Adam7. One IDAT
// with stored (uncompressed) deflate blocks. ---

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes) {
  uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::string Big32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Chunk(const std::string& type, const std::string& data) {
  return Big32(static_cast<uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
}

std::string StoredZlib(const std::string& raw) {
  std::string out = {char(0x78), char(0x01)};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out += char(last ? 1 : 0);
    out += {char(length & 0xFF), char(length >> 8), char(~length & 0xFF), char((~length >> 8) & 0xFF)};
    out.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  return out + Big32(Adler32(raw));
}

struct PngImage {
  int color_type;  // 0 grey, 2 RGB, 3 palette, 6 RGBA
  int bit_depth;
  int channels;                    // samples per pixel (1 for palette indices)
  std::vector<uint16_t> samples;   // kSide x kSide pixels, rows top first
  std::string palette;             // PLTE, for colour type 3
  bool interlaced = false;
};

// One filtered row (filter byte 0) of the pixels x0, x0 + dx, ... of row y.
std::string PackRow(const PngImage& png, int y, int x0, int dx) {
  std::string row(1, '\0');
  unsigned accumulated = 0;
  int bits = 0;
  for (int x = x0; x < kSide; x += dx)
    for (int c = 0; c < png.channels; ++c) {
      const uint16_t v = png.samples[(y * kSide + x) * png.channels + c];
      if (png.bit_depth == 16) {
        row += {char(v >> 8), char(v & 0xFF)};
      } else if (png.bit_depth == 8) {
        row += char(v);
      } else {
        accumulated = (accumulated << png.bit_depth) | v;
        bits += png.bit_depth;
        if (bits == 8) {
          row += char(accumulated);
          accumulated = 0;
          bits = 0;
        }
      }
    }
  if (bits > 0) row += char(accumulated << (8 - bits));
  return row;
}

std::string EncodePng(const PngImage& png) {
  std::string raw;
  if (!png.interlaced) {
    for (int y = 0; y < kSide; ++y) raw += PackRow(png, y, 0, 1);
  } else {
    // Adam7: x0, y0, dx, dy of each of the seven passes.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : passes)
      for (int y = pass[1]; y < kSide; y += pass[3]) raw += PackRow(png, y, pass[0], pass[2]);
  }
  const std::string ihdr = Big32(kSide) + Big32(kSide) +
                           std::string{char(png.bit_depth), char(png.color_type), 0, 0,
                                       char(png.interlaced ? 1 : 0)};
  std::string out = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
  if (png.color_type == 3) out += Chunk("PLTE", png.palette);
  return out + Chunk("IDAT", StoredZlib(raw)) + Chunk("IEND", "");
}

PngImage RgbPng(int bit_depth, bool interlaced) {
  PngImage png{2, bit_depth, 3, {}, {}, interlaced};
  const int scale = bit_depth == 16 ? 257 : 1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Rgb c = PictureAt(x, y);
      png.samples.insert(png.samples.end(), {uint16_t(c.r * scale), uint16_t(c.g * scale),
                                             uint16_t(c.b * scale)});
    }
  return png;
}

// A palette image of `bit_depth` bits per index. With one bit there are only two colours: the
// right half takes the left half's colours swapped.
PngImage PalettePng(int bit_depth, std::vector<unsigned char>* expected) {
  const Rgb colours[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
  PngImage png{3, bit_depth, 1, {}, {}, false};
  for (const Rgb& c : colours) png.palette += {char(c.r), char(c.g), char(c.b)};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int index = (y < kSide / 2 ? 0 : 2) + (x < kSide / 2 ? 0 : 1);
      if (bit_depth == 1) index = (index == 0 || index == 3) ? 0 : 1;
      png.samples.push_back(uint16_t(index));
      const Rgb c = colours[index];
      expected->insert(expected->end(), {c.r, c.g, c.b, 255});
    }
  return png;
}

// --- TGA in its common kinds: true colour of 16, 24 or 32 bits, grey, colour-mapped; each
// uncompressed or run-length; origin at the bottom left (rows bottom first) or, with descriptor
// bit 5, at the top left. ---

enum class TgaKind { kTrueColour, kGrey, kColourMapped };

struct TgaImage {
  TgaKind kind = TgaKind::kTrueColour;
  int bits = 24;  // per pixel: 16, 24 or 32 for true colour
  bool run_length = false;
  bool top_first = false;
};

// The grey picture: the top left and bottom right quadrants white, the others black.
unsigned char GreyAt(int x, int y) { return (y < kSide / 2) == (x < kSide / 2) ? 255 : 0; }

std::vector<unsigned char> GreyRgba() {
  std::vector<unsigned char> out;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const unsigned char v = GreyAt(x, y);
      out.insert(out.end(), {v, v, v, 255});
    }
  return out;
}

int QuadrantIndex(int x, int y) { return (y < kSide / 2 ? 0 : 2) + (x < kSide / 2 ? 0 : 1); }

// The bytes of one pixel as the kind stores it.
std::string TgaPixel(const TgaImage& tga, int x, int y) {
  if (tga.kind == TgaKind::kGrey) return std::string(1, char(GreyAt(x, y)));
  if (tga.kind == TgaKind::kColourMapped) return std::string(1, char(QuadrantIndex(x, y)));
  const Rgb c = PictureAt(x, y);
  if (tga.bits == 16) {  // A1 R5 G5 B5, little-endian, the alpha bit set
    const unsigned v = 0x8000u | unsigned(c.r >> 3) << 10 | unsigned(c.g >> 3) << 5 | (c.b >> 3);
    return {char(v & 0xFF), char(v >> 8)};
  }
  std::string out = {char(c.b), char(c.g), char(c.r)};
  if (tga.bits == 32) out += char(255);
  return out;
}

std::string Tga(const TgaImage& tga) {
  const bool mapped = tga.kind == TgaKind::kColourMapped;
  std::string out(18, '\0');
  out[1] = char(mapped ? 1 : 0);
  const int type = mapped ? 1 : tga.kind == TgaKind::kGrey ? 3 : 2;
  out[2] = char(type + (tga.run_length ? 8 : 0));
  if (mapped) {
    out[5] = 4;    // entries
    out[7] = 24;   // bits per entry
  }
  out[12] = char(kSide);
  out[14] = char(kSide);
  out[16] = char(tga.kind == TgaKind::kTrueColour ? tga.bits : 8);
  const int alpha_bits = tga.kind != TgaKind::kTrueColour ? 0 : tga.bits == 32 ? 8 : tga.bits == 16 ? 1 : 0;
  out[17] = char((tga.top_first ? 0x20 : 0) | alpha_bits);
  if (mapped) {
    for (const Rgb& c : {kTopLeft, kTopRight, kBottomLeft, kBottomRight})
      out += {char(c.b), char(c.g), char(c.r)};
  }
  for (int row = 0; row < kSide; ++row) {
    const int y = tga.top_first ? row : kSide - 1 - row;
    if (!tga.run_length) {
      for (int x = 0; x < kSide; ++x) out += TgaPixel(tga, x, y);
      continue;
    }
    // Each row: its left half as one raw packet, its right half (one colour) as one run.
    out += char(kSide / 2 - 1);
    for (int x = 0; x < kSide / 2; ++x) out += TgaPixel(tga, x, y);
    out += char(0x80 | (kSide / 2 - 1));
    out += TgaPixel(tga, kSide / 2, y);
  }
  return out;
}

std::string Tga(bool top_first) { return Tga(TgaImage{TgaKind::kTrueColour, 24, false, top_first}); }

// --- PSD: the flattened composite, uncompressed, one plane per channel. ---

std::string Big16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }

std::string Psd(bool grey, bool alpha) {
  const int channels = grey ? 1 : alpha ? 4 : 3;
  std::string out = "8BPS" + Big16(1) + std::string(6, '\0') + Big16(unsigned(channels));
  out += Big32(kSide) + Big32(kSide) + Big16(8) + Big16(grey ? 1 : 3);
  out += Big32(0) + Big32(0) + Big32(0);  // colour mode data, resources, layers: none
  out += Big16(0);                        // raw image data
  for (int channel = 0; channel < channels; ++channel)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const Rgb c = PictureAt(x, y);
        const unsigned char values[4] = {c.r, c.g, c.b, 255};
        out += char(grey ? GreyAt(x, y) : values[channel]);
      }
  return out;
}

// --- Radiance HDR: RGBE pixels, flat or run-length (each row's four channels as runs of one
// value or literal bytes); 0 is black and 1.0 (mantissa 128, exponent 129) white. ---

std::string Hdr(bool run_length = false) {
  std::string out = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(kSide) + " +X " +
                    std::to_string(kSide) + "\n";
  const auto rgbe = [](int x, int y) {
    const Rgb c = PictureAt(x, y);
    const bool any = c.r != 0 || c.g != 0 || c.b != 0;
    return std::string{char(c.r ? 128 : 0), char(c.g ? 128 : 0), char(c.b ? 128 : 0),
                       char(any ? 129 : 0)};
  };
  for (int y = 0; y < kSide; ++y) {
    if (!run_length) {
      for (int x = 0; x < kSide; ++x) out += rgbe(x, y);
      continue;
    }
    out += {2, 2, char(kSide >> 8), char(kSide & 0xFF)};
    for (int channel = 0; channel < 4; ++channel) {
      // The left half as literal bytes, the right half (one colour) as one run.
      out += char(kSide / 2);
      for (int x = 0; x < kSide / 2; ++x) out += rgbe(x, y)[channel];
      out += {char(128 + kSide / 2), rgbe(kSide / 2, y)[channel]};
    }
  }
  return out;
}

// Headers one pixel wider than the largest texture side, with the pixels of 16 x 16 after them.
std::string WideTga() {
  std::string out = Tga(true);
  out[12] = char(16385 & 0xFF);
  out[13] = char(16385 >> 8);
  return out;
}

std::string WidePsd() {
  std::string out = Psd(false, false);
  out.replace(18, 4, Big32(16385));
  return out;
}

std::string WideHdr() {
  std::string out = Hdr();
  const std::string side = "+X " + std::to_string(kSide);
  return out.replace(out.find(side), side.size(), "+X 16385");
}

// --- JPEG written by libjpeg: CMYK as Adobe applications write it (inverted, so that the four
// bytes of red are 255, 0, 0, 255), which Qt cannot write. ---

std::string CmykJpeg() {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(kSide * 4);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < kSide; ++x) {
      const Rgb c = PictureAt(x, static_cast<int>(info.next_scanline));
      row[x * 4] = c.r;
      row[x * 4 + 1] = c.g;
      row[x * 4 + 2] = c.b;
      row[x * 4 + 3] = 255;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<const char*>(memory), size);
  std::free(memory);
  return out;
}

std::string Little32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// An 8 x 8 BMP of 8-bit run-length data that sets two pixels and ends: the rest would be
// whatever the decoder's allocation held.
std::string RunLengthBmp() {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += {char(i), char(i), char(i), 0};
  const std::string data("\x02\x05\x00\x01", 4);
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  std::string info = Little32(40) + Little32(8) + Little32(8) + std::string("\x01\x00\x08\x00", 4) +
                     Little32(1) + Little32(static_cast<uint32_t>(data.size())) + Little32(2835) +
                     Little32(2835) + Little32(256) + Little32(0);
  return "BM" + Little32(offset + static_cast<uint32_t>(data.size())) + Little32(0) +
         Little32(offset) + info + palette + data;
}

// A BMP of the picture stored top row first, as many programs write it: Qt's own file (bottom
// row first) with its rows turned round and its height made negative. `indexed`: 8 bits a pixel
// with a palette (as few bits as Qt needs for it), else 24.
std::string TopDownBmp(bool indexed) {
  const QImage picture = indexed ? PictureImage().convertToFormat(QImage::Format_Indexed8)
                                 : PictureImage();
  std::string bmp = Saved(picture, "bmp");
  const auto at32 = [&](std::size_t i) {
    return uint32_t{static_cast<unsigned char>(bmp[i])} |
           uint32_t{static_cast<unsigned char>(bmp[i + 1])} << 8 |
           uint32_t{static_cast<unsigned char>(bmp[i + 2])} << 16 |
           uint32_t{static_cast<unsigned char>(bmp[i + 3])} << 24;
  };
  const std::size_t offset = at32(10);
  const int height = static_cast<int>(at32(22));
  const std::size_t bits = static_cast<unsigned char>(bmp[28]);
  EXPECT_EQ(bits <= 8, indexed) << bits << " bits a pixel";
  const std::size_t stride = (at32(18) * bits + 31) / 32 * 4;
  std::string rows;
  for (int y = height - 1; y >= 0; --y) rows += bmp.substr(offset + y * stride, stride);
  bmp.replace(offset, rows.size(), rows);
  bmp.replace(22, 4, Little32(static_cast<uint32_t>(-height)));
  return bmp;
}

// The same file with its width made negative too.
std::string NegativeWidthBmp() {
  std::string bmp = TopDownBmp(false);
  bmp.replace(18, 4, Little32(static_cast<uint32_t>(-kSide)));
  return bmp;
}

// A GIF of the picture: a global palette of 256 entries (the four colours first), one frame,
// LZW codes of 9 bits with a clear code every 250 pixels so that the code size never grows.
std::string Gif() {
  const Rgb colours[] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
  const auto index = [&](int x, int y) {
    const Rgb c = PictureAt(x, y);
    for (int i = 0; i < 4; ++i)
      if (colours[i].r == c.r && colours[i].g == c.g && colours[i].b == c.b) return i;
    return 0;
  };
  std::string out = "GIF89a";
  out += {char(kSide), 0, char(kSide), 0, char(0xF7), 0, 0};
  for (int i = 0; i < 256; ++i) {
    const Rgb c = i < 4 ? colours[i] : Rgb{0, 0, 0};
    out += {char(c.r), char(c.g), char(c.b)};
  }
  out += {',', 0, 0, 0, 0, char(kSide), 0, char(kSide), 0, 0, 8};
  std::vector<int> codes = {256};
  int run = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      if (run++ == 250) {
        codes.push_back(256);
        run = 1;
      }
      codes.push_back(index(x, y));
    }
  codes.push_back(257);
  std::string data;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits |= uint32_t(code) << count;
    for (count += 9; count >= 8; count -= 8, bits >>= 8) data += char(bits & 0xFF);
  }
  if (count > 0) data += char(bits & 0xFF);
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, data.size() - at);
    out += char(length);
    out.append(data, at, length);
  }
  return out + std::string(1, '\0') + ";";
}

std::vector<unsigned char> Bytes(const Texture& texture) {
  return {texture.GetPixels(), texture.GetPixels() + texture.GetPixelsSize()};
}

// FNV-1a over the decoded bytes.
uint64_t Fingerprint(const std::vector<unsigned char>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

struct Variant {
  const char* name;
  const char* file;
  std::string bytes;
  int tolerance;  // per channel; 0 for lossless formats
  // What the decoder makes of the file, in every build; 0 where exact pixels are compared.
  uint64_t fingerprint;
  bool grey = false;  // the grey picture instead of the colour one
};

std::vector<Variant> Variants() {
  return {
      {"Png", "picture.png", EncodePng(RgbPng(8, false)), 0, 0},
      {"Png16Bit", "deep.png", EncodePng(RgbPng(16, false)), 0, 0},
      {"PngInterlaced", "interlaced.png", EncodePng(RgbPng(8, true)), 0, 0},
      {"Png16BitInterlaced", "deep-interlaced.png", EncodePng(RgbPng(16, true)), 0, 0},
      {"QtPng", "qt.png", Saved(PictureImage(), "png"), 0, 0},
      {"Bmp", "picture.bmp", Saved(PictureImage(), "bmp"), 0, 0},
      {"BmpTopDown", "top-down.bmp", TopDownBmp(false), 0, 0},
      {"BmpTopDownPalette", "top-down-palette.bmp", TopDownBmp(true), 0, 0},
      {"Gif", "picture.gif", Gif(), 0, 0},
      {"TgaBottomLeftOrigin", "bottom.tga", Tga(false), 0, 0},
      {"TgaTopLeftOrigin", "top.tga", Tga(true), 0, 0},
      {"Tga16Bit", "16.tga", Tga(TgaImage{TgaKind::kTrueColour, 16, false, false}), 0, 0},
      {"Tga32Bit", "32.tga", Tga(TgaImage{TgaKind::kTrueColour, 32, false, true}), 0, 0},
      {"TgaRunLength", "rle.tga", Tga(TgaImage{TgaKind::kTrueColour, 24, true, false}), 0, 0},
      {"TgaRunLengthTopLeft", "rle-top.tga", Tga(TgaImage{TgaKind::kTrueColour, 24, true, true}),
       0, 0},
      {"TgaRunLength16Bit", "rle16.tga", Tga(TgaImage{TgaKind::kTrueColour, 16, true, true}), 0, 0},
      {"TgaRunLength32Bit", "rle32.tga", Tga(TgaImage{TgaKind::kTrueColour, 32, true, false}), 0,
       0},
      {"TgaGrey", "grey.tga", Tga(TgaImage{TgaKind::kGrey, 8, false, false}), 0, 0, true},
      {"TgaGreyTopLeft", "grey-top.tga", Tga(TgaImage{TgaKind::kGrey, 8, false, true}), 0, 0, true},
      {"TgaRunLengthGrey", "rle-grey.tga", Tga(TgaImage{TgaKind::kGrey, 8, true, false}), 0, 0,
       true},
      {"TgaColourMapped", "mapped.tga", Tga(TgaImage{TgaKind::kColourMapped, 8, false, false}), 0,
       0},
      {"TgaColourMappedTopLeft", "mapped-top.tga",
       Tga(TgaImage{TgaKind::kColourMapped, 8, false, true}), 0, 0},
      {"TgaRunLengthColourMapped", "rle-mapped.tga",
       Tga(TgaImage{TgaKind::kColourMapped, 8, true, false}), 0, 0},
      {"PsdRgb", "picture.psd", Psd(false, false), 0, 0},
      {"PsdRgba", "alpha.psd", Psd(false, true), 0, 0},
      {"PsdGrey", "grey.psd", Psd(true, false), 0, 0, true},
      {"Hdr", "picture.hdr", Hdr(), 0, 0},
      {"HdrRunLength", "rle.hdr", Hdr(true), 0, 0},
      {"Jpeg", "picture.jpg", Saved(PictureImage(), "jpeg"), 8, 0x8817166f1f03d6b7ull},
      {"ProgressiveJpeg", "progressive.jpg", Saved(PictureImage(), "jpeg", true), 8,
       0x8817166f1f03d6b7ull},
      {"CmykJpeg", "cmyk.jpg", CmykJpeg(), 8, 0xd5565bfb7360b325ull},
  };
}

class ImageVariantTest : public ImageDecodingTest, public testing::WithParamInterface<Variant> {};

// Every variant decodes to the picture, top row first, the way the PNG of it does.
TEST_P(ImageVariantTest, DecodesToThePictureTheRightWayUp) {
  const Variant& v = GetParam();
  const std::string path = Write(v.file, v.bytes);
  std::unique_ptr<Texture> texture = Importers::ImportTexture("Picture", path);
  ASSERT_EQ(texture->GetWidth(), unsigned(kSide));
  ASSERT_EQ(texture->GetHeight(), unsigned(kSide));
  const std::vector<unsigned char> expected = v.grey ? GreyRgba() : PictureRgba();
  const std::vector<unsigned char> actual = Bytes(*texture);
  if (v.tolerance == 0) {
    EXPECT_EQ(actual, expected);
    return;
  }
  // A lossy format: the middle of each quadrant within the tolerance, alpha exact.
  for (int y : {3, 4, 11, 12})
    for (int x : {3, 4, 11, 12})
      for (int c = 0; c < 4; ++c) {
        const std::size_t at = (std::size_t(y) * kSide + x) * 4 + c;
        EXPECT_NEAR(actual[at], expected[at], c == 3 ? 0 : v.tolerance)
            << "pixel " << x << ", " << y << " channel " << c;
      }
  // The decoder is the same library in every build, so the lossy result is the same too.
  if (v.fingerprint != 0) {
    EXPECT_EQ(Fingerprint(actual), v.fingerprint) << std::hex << Fingerprint(actual);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageVariantTest, testing::ValuesIn(Variants()),
                         [](const testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.name);
                         });

// Palettes of 1, 2 and 4 bits per pixel, as image optimisers write PNG files.
TEST_F(ImageDecodingTest, PalettePngsOfEveryBitDepthDecode) {
  for (int bits : {1, 2, 4, 8}) {
    SCOPED_TRACE(bits);
    std::vector<unsigned char> expected;
    const std::string path =
        Write("palette" + std::to_string(bits) + ".png", EncodePng(PalettePng(bits, &expected)));
    std::unique_ptr<Texture> texture = Importers::ImportTexture("Palette", path);
    EXPECT_EQ(Bytes(*texture), expected);
  }
}

// A 1-bit BMP: black and white, right way up.
TEST_F(ImageDecodingTest, OneBitBmpDecodes) {
  QImage mono(kSide, kSide, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  std::vector<unsigned char> expected;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool white = y < kSide / 2 && x >= kSide / 2;  // only the top right quadrant
      mono.setPixel(x, y, white ? 1 : 0);
      const unsigned char v = white ? 255 : 0;
      expected.insert(expected.end(), {v, v, v, 255});
    }
  const std::string bytes = Saved(mono, "bmp");
  ASSERT_EQ(static_cast<unsigned char>(bytes[28]), 1u) << "not a 1-bit BMP";
  std::unique_ptr<Texture> texture = Importers::ImportTexture("Mono", Write("mono.bmp", bytes));
  EXPECT_EQ(Bytes(*texture), expected);
}

// Radiance HDR's linear light goes to 8 bits without a tone curve, clamped: 0.5 is mid grey
// (128), 1.0 and brighter white, small values stay small.
TEST_F(ImageDecodingTest, HdrLightIsClampedLinearly) {
  const std::string bytes = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 3\n") +
                            std::string("\x80\x80\x80\x80" "\xff\xff\xff\x82" "\x01\x02\x03\x80", 12);
  std::unique_ptr<Texture> texture = Importers::ImportTexture("Light", Write("light.hdr", bytes));
  EXPECT_EQ(Bytes(*texture), (std::vector<unsigned char>{128, 128, 128, 255, 255, 255, 255, 255,
                                                         1, 2, 3, 255}));
}

// The in-process decoder (for the shipped images) and the helper give the same pixels.
TEST_F(ImageDecodingTest, HelperAndInProcessDecodingAgree) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.name);
    const std::string path = Write(v.file, v.bytes);
    EXPECT_EQ(Bytes(*Importers::ImportTexture("A", path)),
              Bytes(*Importers::ImportTextureInProcess("B", path)));
  }
}

// Files that are no image of ours, and damaged ones, each with the reason that holds. (A JPEG
// cut within its scan data imports, the missing part grey, as libjpeg decodes it.)
TEST_F(ImageDecodingTest, FailuresNameTheRealReason) {
  std::string random(4096, '\0');
  unsigned state = 12345;
  for (char& byte : random) byte = char((state = state * 1103515245u + 12345u) >> 16);
  const std::string png = EncodePng(RgbPng(8, false));
  const std::string jpeg = Saved(PictureImage(), "jpeg");
  const std::string bmp = Saved(PictureImage(), "bmp");
  const std::string rle_tga = Tga(TgaImage{TgaKind::kTrueColour, 24, true, false});
  const std::string mapped_tga = Tga(TgaImage{TgaKind::kColourMapped, 8, false, false});
  const std::string psd = Psd(false, false);
  const std::string hdr = Hdr();
  const std::string rle_hdr = Hdr(true);
  struct Case {
    const char* file;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"mesh.png", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not a recognised image format"},
      {"noise.png", random, "not a recognised image format"},
      {"empty.png", "", "not a recognised image format"},
      {"icon.png", Saved(PictureImage(), "ico"), "not a recognised image format"},
      {"truncated.png", png.substr(0, png.size() / 2), "damaged or incomplete PNG data"},
      {"cut-in-header.jpg", jpeg.substr(0, 200), "JPEG header without a valid image size"},
      // Qt's BMP reader would leave the missing rows uninitialised.
      {"cut.bmp", bmp.substr(0, bmp.size() / 2), "damaged or incomplete BMP data"},
      {"run-length.bmp", RunLengthBmp(), "run-length compressed BMP is not supported"},
      {"negative-width.bmp", NegativeWidthBmp(), "BMP header without a valid image size"},
      // The readers that don't report a size before decoding are checked on their headers.
      {"wide.tga", WideTga(), "16385 x 16 pixels exceed the largest texture side of 16384"},
      {"wide.psd", WidePsd(), "16385 x 16 pixels exceed the largest texture side of 16384"},
      {"wide.hdr", WideHdr(), "16385 x 16 pixels exceed the largest texture side of 16384"},
      {"cut-rle.tga", rle_tga.substr(0, rle_tga.size() / 2), "damaged or incomplete TGA data"},
      {"cut-mapped.tga", mapped_tga.substr(0, 30), "damaged or incomplete TGA data"},
      {"cut.psd", psd.substr(0, psd.size() / 2), "damaged or incomplete PSD data"},
      {"cut.hdr", hdr.substr(0, hdr.size() / 2), "damaged or incomplete HDR data"},
      // The HDR reader would leave the rows it did not get uninitialised.
      {"cut-rle.hdr", rle_hdr.substr(0, rle_hdr.size() * 2 / 3), "damaged or incomplete HDR data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.bytes);
    std::string message = "no exception";
    try {
      Importers::ImportTexture("Broken", path);
    } catch (const FileIOException& e) {
      message = e.what();
    }
    const std::string head = "Failed to import image \"" + path + "\": " + c.reason;
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
  }
}

// A baseline JPEG cut half way through the entropy-coded data of its scan.
std::string CutInTheScan(const std::string& jpeg) {
  const std::size_t scan = jpeg.find("\xFF\xDA");
  EXPECT_NE(scan, std::string::npos);
  const std::size_t header = std::size_t(static_cast<unsigned char>(jpeg[scan + 2])) << 8 |
                             static_cast<unsigned char>(jpeg[scan + 3]);
  const std::size_t data = scan + 2 + header;
  EXPECT_LT(data + 4, jpeg.size());
  return jpeg.substr(0, (data + jpeg.size() - 2) / 2);
}

// A progressive JPEG cut after its first scan: the later ones are missing.
std::string CutAfterTheFirstScan(const std::string& jpeg) {
  const std::size_t first = jpeg.find("\xFF\xDA");
  const std::size_t second = jpeg.find("\xFF\xDA", first + 2);
  EXPECT_NE(second, std::string::npos);
  return jpeg.substr(0, second);
}

// A JPEG or GIF that ends early imports as its decoder fills in what is missing, with one
// warning that names the file and says the picture is incomplete; a whole one, or one that lacks
// only what follows its last pixel, imports without. So through the helper and in this process.
TEST_F(ImageDecodingTest, JpegAndGifThatEndEarlyImportWithAWarning) {
  const std::string jpeg = Saved(PictureImage(), "jpeg");
  const std::string progressive = Saved(PictureImage(), "jpeg", true);
  const std::string gif = Gif();
  struct Case {
    const char* file;
    std::string bytes;
    const char* incomplete;  // null: no warning
  };
  const Case cases[] = {
      {"whole.jpg", jpeg, nullptr},
      {"cut.jpg", CutInTheScan(jpeg), "its JPEG data ends before the end of the picture"},
      {"cut-progressive.jpg", CutAfterTheFirstScan(progressive),
       "its JPEG data ends before the end of the picture"},
      {"no-end-marker.jpg", jpeg.substr(0, jpeg.size() - 2),
       "its JPEG data ends before the end of the picture"},
      {"whole.gif", gif, nullptr},
      {"no-trailer.gif", gif.substr(0, gif.size() - 2), nullptr},
      {"cut.gif", gif.substr(0, gif.size() / 2 + 400), "its GIF data ends before the last of its pixels"},
  };
  std::vector<std::pair<std::string, Priority>> lines;
  Debug::Log.AttachListener("ImageDecodingTest", [&lines](std::string text, Priority priority) {
    lines.emplace_back(std::move(text), priority);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.bytes);
    for (bool helper : {true, false}) {
      SCOPED_TRACE(helper ? "helper" : "in process");
      lines.clear();
      std::unique_ptr<Texture> texture = helper ? Importers::ImportTexture("Cut", path)
                                                : Importers::ImportTextureInProcess("Cut", path);
      EXPECT_EQ(texture->GetWidth(), unsigned(kSide));
      EXPECT_EQ(texture->GetHeight(), unsigned(kSide));
      if (c.incomplete == nullptr) {
        EXPECT_TRUE(lines.empty()) << lines.front().first;
        continue;
      }
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].first, "Image \"" + path + "\" is incomplete: " + c.incomplete +
                                    "; the missing part is shown as the decoder filled it");
      EXPECT_EQ(lines[0].second, Priority::Warning);
    }
  }
  Debug::Log.DetachListener("ImageDecodingTest");
}

// The helper runs under the import limits: one that takes longer than the wall clock allows is
// ended, and the import fails with the reason.
TEST_F(ImageDecodingTest, AHelperOverItsTimeFailsTheImport) {
  const std::string path = Write("picture.png", EncodePng(RgbPng(8, false)));
  const MeshImportProcess::Limits previous = MeshImportProcess::GetLimits();
  MeshImportProcess::Limits instant = previous;
  instant.wall_seconds = 0;
  MeshImportProcess::SetLimits(instant);
  std::string message = "no exception";
  try {
    Importers::ImportTexture("Late", path);
  } catch (const FileIOException& e) {
    message = e.what();
  }
  MeshImportProcess::SetLimits(previous);
  // Either the time was up before it started, or it was ended.
  const std::string head = "Failed to import image \"" + path + "\": ";
  EXPECT_EQ(message.rfind(head, 0), 0u) << message;
  EXPECT_NE(message.find("0 seconds"), std::string::npos) << message;
  EXPECT_EQ(Importers::ImportTexture("InTime", path)->GetWidth(), unsigned(kSide));
}

}  // namespace
