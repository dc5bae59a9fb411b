#include "resource/image_wire.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ImageWire {
namespace {

constexpr char kMagic[4] = {'V', 'I', 'M', 'G'};
constexpr std::uint32_t kWarningStatus = 2;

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
  std::size_t at = 0;
  if (first_bytes.size() >= 16 && Get32(first_bytes, 8) == kWarningStatus) {
    const std::uint32_t length = Get32(first_bytes, 12);
    if (length > kMaxErrorLength) return 0;
    at = 16 + std::size_t{length};
  }
  if (first_bytes.size() < at + kHeaderSize || Get32(first_bytes, at + 8) != 0) return 0;
  return at + kHeaderSize +
         std::size_t{Get32(first_bytes, at + 12)} * Get32(first_bytes, at + 16) * 4;
}

std::size_t FrameSize(const char* first_bytes, std::size_t size) {
  // A warning is one message with the image after it.
  if (size >= 12 && std::memcmp(first_bytes, kMagic, sizeof kMagic) == 0) {
    const std::string header(first_bytes, std::min<std::size_t>(size, 16));
    if (Get32(header, 4) == kVersion && Get32(header, 8) == kWarningStatus) {
      if (size < 16) return 0;
      const std::uint32_t length = Get32(header, 12);
      if (length == 0 || length > kMaxErrorLength) return SIZE_MAX;
      const std::size_t warning = 16 + std::size_t{length};
      if (size <= warning) return 0;
      const std::size_t image = FrameSize(first_bytes + warning, size - warning);
      if (image == 0 || image == SIZE_MAX) return image;
      // Only an image may follow a warning.
      if (Get32(std::string(first_bytes + warning, 12), 8) != 0) return SIZE_MAX;
      return image > SIZE_MAX - warning ? SIZE_MAX : warning + image;
    }
  }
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

std::string EncodeWarning(const std::string& message) {
  const std::string text = message.substr(0, kMaxErrorLength);
  std::string out = Header(kWarningStatus);
  Put32(out, static_cast<std::uint32_t>(text.size()));
  return out + text;
}

std::size_t MaxMessageSize(const ImageDecoder::Limits& limits) {
  const std::uint64_t side = limits.max_side;
  const std::uint64_t pixels = std::min(limits.max_pixels, side * side);
  return static_cast<std::size_t>(
      std::max<std::uint64_t>(16 + kMaxErrorLength + kHeaderSize + pixels * 4,
                              16 + kMaxErrorLength));
}

namespace {

// Checks the message at `at` in `bytes`, which runs to their end; a warning only when `warned`
// is false (a warning comes before an image, once).
bool DecodeAt(const std::string& bytes, std::size_t at, bool warned,
              const ImageDecoder::Limits& limits, Answer* answer, std::string* problem) {
  const std::size_t size = bytes.size() - at;
  if (size < 12 || std::memcmp(bytes.data() + at, kMagic, sizeof kMagic) != 0)
    return Problem(problem, warned ? "a warning without an image" : "no image message");
  if (Get32(bytes, at + 4) != kVersion) return Problem(problem, "wrong message version");
  const std::uint32_t status = Get32(bytes, at + 8);
  if (status == kWarningStatus && !warned) {
    if (size < 16) return Problem(problem, "truncated warning");
    const std::uint32_t length = Get32(bytes, at + 12);
    if (length == 0) return Problem(problem, "empty warning text");
    if (length > kMaxErrorLength) return Problem(problem, "warning text too long");
    if (size < 16 + std::size_t{length}) return Problem(problem, "truncated warning");
    // The image's own message follows, and nothing else may.
    const std::size_t image_at = at + 16 + length;
    if (bytes.size() - image_at < 12 || Get32(bytes, image_at + 8) != 0)
      return Problem(problem, "a warning without an image");
    if (!DecodeAt(bytes, image_at, true, limits, answer, problem)) return false;
    answer->warning = bytes.substr(at + 16, length);
    return true;
  }
  if (status == 1) {
    if (size < 16) return Problem(problem, "truncated error message");
    const std::uint32_t length = Get32(bytes, at + 12);
    if (length > kMaxErrorLength) return Problem(problem, "error text too long");
    if (size != 16 + std::size_t{length}) return Problem(problem, "wrong message size");
    if (length == 0) return Problem(problem, "empty error text");
    answer->error = bytes.substr(at + 16);
    return true;
  }
  if (status != 0) return Problem(problem, "unknown status");
  if (size < kHeaderSize) return Problem(problem, "truncated image header");
  const std::uint64_t width = Get32(bytes, at + 12);
  const std::uint64_t height = Get32(bytes, at + 16);
  if (width == 0 || height == 0) return Problem(problem, "image without pixels");
  if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels)
    return Problem(problem, "image over the size limits");
  if (size - kHeaderSize != width * height * 4) return Problem(problem, "wrong message size");
  answer->width = static_cast<std::uint32_t>(width);
  answer->height = static_cast<std::uint32_t>(height);
  answer->pixels_at = at + kHeaderSize;
  return true;
}

}  // namespace

bool Decode(const std::string& bytes, const ImageDecoder::Limits& limits, Answer* answer,
            std::string* problem) {
  *answer = Answer{};
  return DecodeAt(bytes, 0, false, limits, answer, problem);
}

}  // namespace ImageWire
