#include "resource/image_wire.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ImageWire {
namespace {

constexpr char kMagic[4] = {'V', 'I', 'M', 'G'};

void Put32(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::string Header(std::uint32_t status) {
  std::string out(kMagic, sizeof kMagic);
  Put32(out, kVersion);
  Put32(out, status);
  return out;
}

bool Problem(std::string* problem, const char* text) {
  *problem = text;
  return false;
}

}  // namespace

std::string EncodeImageHeader(const ImageDecoder::Image& image) {
  std::string out = Header(0);
  Put32(out, image.width);
  Put32(out, image.height);
  return out;
}

std::string EncodeImage(const ImageDecoder::Image& image) {
  std::string out = EncodeImageHeader(image);
  out.append(reinterpret_cast<const char*>(image.Rgba()), image.RgbaSize());
  return out;
}

std::size_t MessageSize(const std::string& first_bytes) {
  if (first_bytes.size() < kHeaderSize || Get32(first_bytes, 8) != 0) return 0;
  return kHeaderSize + std::size_t{Get32(first_bytes, 12)} * Get32(first_bytes, 16) * 4;
}

std::size_t FrameSize(const char* first_bytes, std::size_t size) {
  const std::size_t check = std::min<std::size_t>(size, 8);
  std::string start(first_bytes, check);
  if (std::memcmp(start.data(), kMagic, std::min<std::size_t>(check, sizeof kMagic)) != 0)
    return SIZE_MAX;
  if (size < 12) return 0;
  const std::string header(first_bytes, std::min<std::size_t>(size, kHeaderSize));
  if (Get32(header, 4) != kVersion) return SIZE_MAX;
  const std::uint32_t status = Get32(header, 8);
  if (status == 1) return size < 16 ? 0 : 16 + std::size_t{Get32(header, 12)};
  if (status != 0) return SIZE_MAX;
  if (size < kHeaderSize) return 0;
  const std::uint64_t pixels = std::uint64_t{Get32(header, 12)} * Get32(header, 16);
  if (pixels > (SIZE_MAX - kHeaderSize) / 4) return SIZE_MAX;
  return kHeaderSize + static_cast<std::size_t>(pixels) * 4;
}

std::string EncodeError(const std::string& message) {
  const std::string text = message.substr(0, kMaxErrorLength);
  std::string out = Header(1);
  Put32(out, static_cast<std::uint32_t>(text.size()));
  return out + text;
}

std::size_t MaxMessageSize(const ImageDecoder::Limits& limits) {
  const std::uint64_t side = limits.max_side;
  const std::uint64_t pixels = std::min(limits.max_pixels, side * side);
  return static_cast<std::size_t>(std::max<std::uint64_t>(kHeaderSize + pixels * 4,
                                                          16 + kMaxErrorLength));
}

bool Decode(const std::string& bytes, const ImageDecoder::Limits& limits, Answer* answer,
            std::string* problem) {
  *answer = Answer{};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Problem(problem, "no image message");
  if (Get32(bytes, 4) != kVersion) return Problem(problem, "wrong message version");
  const std::uint32_t status = Get32(bytes, 8);
  if (status == 1) {
    if (bytes.size() < 16) return Problem(problem, "truncated error message");
    const std::uint32_t length = Get32(bytes, 12);
    if (length > kMaxErrorLength) return Problem(problem, "error text too long");
    if (bytes.size() != 16 + std::size_t{length}) return Problem(problem, "wrong message size");
    if (length == 0) return Problem(problem, "empty error text");
    answer->error = bytes.substr(16);
    return true;
  }
  if (status != 0) return Problem(problem, "unknown status");
  if (bytes.size() < kHeaderSize) return Problem(problem, "truncated image header");
  const std::uint64_t width = Get32(bytes, 12);
  const std::uint64_t height = Get32(bytes, 16);
  if (width == 0 || height == 0) return Problem(problem, "image without pixels");
  if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels)
    return Problem(problem, "image over the size limits");
  if (bytes.size() - kHeaderSize != width * height * 4) return Problem(problem, "wrong message size");
  answer->width = static_cast<std::uint32_t>(width);
  answer->height = static_cast<std::uint32_t>(height);
  return true;
}

}  // namespace ImageWire
