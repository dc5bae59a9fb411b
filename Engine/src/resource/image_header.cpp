#include "resource/image_header.h"

#include <cstring>

namespace ImageHeader {
namespace {

std::uint32_t Big16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Big32(const unsigned char* p) { return (Big16(p) << 16) | Big16(p + 2); }
std::uint32_t Little16(const unsigned char* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t Little32(const unsigned char* p) { return (Little16(p + 2) << 16) | Little16(p); }

bool StartsWith(const unsigned char* data, std::size_t size, const char* magic) {
  const std::size_t length = std::strlen(magic);
  return size >= length && std::memcmp(data, magic, length) == 0;
}

bool Fail(std::string* reason, const char* text) {
  *reason = text;
  return false;
}

bool Png(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  // Signature (8), then the IHDR chunk: length (4), type (4), width (4), height (4).
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return Fail(reason, "truncated or invalid PNG header");
  out->width = Big32(data + 16);
  out->height = Big32(data + 20);
  return true;
}

bool IsStartOfFrame(unsigned char marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool Jpeg(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  std::size_t at = 2;  // after SOI
  while (at < size) {
    if (data[at] != 0xFF) return Fail(reason, "invalid JPEG marker");
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) break;
    const unsigned char marker = data[at++];
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or scan data before a frame
    if (at + 2 > size) break;
    const std::size_t length = Big16(data + at);
    if (length < 2) return Fail(reason, "invalid JPEG segment length");
    if (IsStartOfFrame(marker)) {
      // Precision (1), height (2), width (2).
      if (length < 7 || at + 7 > size) break;
      out->height = Big16(data + at + 3);
      out->width = Big16(data + at + 5);
      return true;
    }
    at += length;
  }
  return Fail(reason, "JPEG without a frame header");
}

bool Bmp(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  if (size < 18) return Fail(reason, "truncated BMP header");
  const std::uint32_t header = Little32(data + 14);
  if (size < (header == 12 ? 22u : 26u)) return Fail(reason, "truncated BMP header");
  if (header == 12) {
    out->width = Little16(data + 18);
    out->height = Little16(data + 20);
    return true;
  }
  // Signed 32-bit sizes; a negative height means rows top first.
  const auto magnitude = [](std::uint32_t v) {
    return (v & 0x80000000u) != 0 ? ~v + 1u : v;
  };
  out->width = magnitude(Little32(data + 18));
  out->height = magnitude(Little32(data + 22));
  return true;
}

bool Psd(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  // Signature (4), version (2), reserved (6), channels (2), height (4), width (4).
  if (size < 22) return Fail(reason, "truncated PSD header");
  out->height = Big32(data + 14);
  out->width = Big32(data + 18);
  return true;
}

bool Dds(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  // Magic (4), then the surface description: size (4), flags (4), height (4), width (4), ...,
  // caps2 at 112 of the file.
  if (size < 116) return Fail(reason, "truncated DDS header");
  out->height = Little32(data + 12);
  out->width = Little32(data + 16);
  // A cube map decodes as its six faces stacked.
  const bool cube = (Little32(data + 112) & 0x200u) != 0;
  if (cube) out->height = out->height > 0xFFFFFFFFu / 6 ? 0xFFFFFFFFu : out->height * 6;
  return true;
}

// Reads a decimal number at `at`, at most nine digits.
bool Number(const unsigned char* data, std::size_t size, std::size_t* at, std::uint32_t* value) {
  std::size_t digits = 0;
  *value = 0;
  while (*at < size && data[*at] >= '0' && data[*at] <= '9' && digits < 9) {
    *value = *value * 10 + (data[*at] - '0');
    ++*at;
    ++digits;
  }
  return digits > 0 && (*at >= size || data[*at] < '0' || data[*at] > '9');
}

bool Hdr(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  // Header lines up to an empty line, then the resolution line "-Y <height> +X <width>".
  std::size_t at = 0;
  bool previous_was_newline = false;
  for (; at < size; ++at) {
    if (data[at] != '\n') {
      previous_was_newline = false;
      continue;
    }
    if (previous_was_newline) break;
    previous_was_newline = true;
  }
  if (at >= size) return Fail(reason, "truncated HDR header");
  ++at;
  const auto expect = [&](const char* text) {
    if (!StartsWith(data + at, size - at, text)) return false;
    at += std::strlen(text);
    return true;
  };
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  if (!expect("-Y ") || !Number(data, size, &at, &height) || !expect(" +X ") ||
      !Number(data, size, &at, &width))
    return Fail(reason, "unsupported HDR resolution line");
  out->width = width;
  out->height = height;
  return true;
}

bool Tga(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  // Id length (1), colour map type (1), image type (1), colour map (5), origin (4), width (2),
  // height (2), bits per pixel (1), descriptor (1). The decoder reads a missing byte as 0, so
  // a file cut after the height still decodes: the size is what counts.
  if (size < 16) return Fail(reason, "unknown image format or truncated TGA header");
  out->width = Little16(data + 12);
  out->height = Little16(data + 14);
  return true;
}

}  // namespace

bool ReadSize(const unsigned char* data, std::size_t size, Size* out, std::string* reason) {
  *out = Size{};
  bool known = false;
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n")) {
    known = Png(data, size, out, reason);
  } else if (StartsWith(data, size, "\xFF\xD8")) {
    known = Jpeg(data, size, out, reason);
  } else if (StartsWith(data, size, "BM")) {
    known = Bmp(data, size, out, reason);
  } else if (StartsWith(data, size, "8BPS")) {
    known = Psd(data, size, out, reason);
  } else if (StartsWith(data, size, "DDS ")) {
    known = Dds(data, size, out, reason);
  } else if (StartsWith(data, size, "#?RADIANCE\n") || StartsWith(data, size, "#?RGBE\n")) {
    known = Hdr(data, size, out, reason);
  } else {
    known = Tga(data, size, out, reason);
  }
  if (!known) return false;
  if (out->width == 0 || out->height == 0) return Fail(reason, "image without pixels");
  return true;
}

}  // namespace ImageHeader
