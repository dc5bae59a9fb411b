/*
 * Builds and checks the binary messages in which the image helper returns a decoded picture, an
 * error, or a warning followed by its picture, each opening with a 12-byte start of magic, version
 * and status. The encoders make that start with Header and append native-order 32-bit fields with
 * Put32. A reader that is still receiving bytes uses FrameSize to learn a message's full length
 * from its first bytes, before any limit is applied. Decode then checks the finished message
 * against the limits and its exact length, with DecodeAt calling itself once for the image after a
 * warning.
 */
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

std::uint32_t Read32(const char* bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) { return Read32(bytes.data(), at); }

// Reads the "VIMG" | version | status start of a message at `at`: 0 while fewer than 12 bytes
// are there, SIZE_MAX (with `problem` set) when they cannot start one, 1 with `status` set.
std::size_t StartAt(const char* bytes, std::size_t size, std::size_t at, std::uint32_t* status,
                    const char** problem) {
  // Only the magic bytes already present are compared, so a start such as "VI" waits for more
  // bytes instead of being refused; with no bytes yet, `have` is 0 and the comparison matches.
  const std::size_t have = std::min<std::size_t>(size - at, sizeof kMagic);
  if (std::memcmp(bytes + at, kMagic, have) != 0) {
    *problem = "no image message";
    return SIZE_MAX;
  }
  // The 0 answer (wait for more) comes only after the available magic bytes have matched.
  if (size - at < 12) return 0;
  if (Read32(bytes, at + 4) != kVersion) {
    *problem = "wrong message version";
    return SIZE_MAX;
  }
  *status = Read32(bytes, at + 8);
  return 1;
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

std::size_t FrameSize(const char* first_bytes, std::size_t size, std::string* problem) {
  // At most two starts are read, a warning's and its image's, each in constant time: the size
  // is known, or the bytes refused, within the first kMaxHeadSize bytes.
  const char* refusal = nullptr;
  const auto refuse = [&](const char* text) {
    if (problem != nullptr) *problem = text;
    return SIZE_MAX;
  };
  std::uint32_t status = 0;
  std::size_t read = StartAt(first_bytes, size, 0, &status, &refusal);
  // A 0 from StartAt passes through as 0; SIZE_MAX becomes a refusal carrying StartAt's text.
  if (read != 1) return read == 0 ? 0 : refuse(refusal);
  std::size_t at = 0;
  if (status == kWarningStatus) {
    if (size < 16) return 0;
    const std::uint32_t length = Read32(first_bytes, 12);
    if (length == 0) return refuse("empty warning text");
    if (length > kMaxErrorLength) return refuse("warning text too long");
    at = 16 + std::size_t{length};
    // With no byte after the warning text yet, nothing of the image's start can be checked.
    if (size <= at) return 0;
    // Only an image may follow a warning, so one warning at most goes before it.
    read = StartAt(first_bytes, size, at, &status, &refusal);
    if (read != 1) return read == 0 ? 0 : refuse(refusal);
    if (status == kWarningStatus) return refuse("more than one warning before an image");
    if (status != 0) return refuse("a warning without an image");
  }
  // An error's size is its 16-byte head plus its text. For example, a length of 30 gives 46. An
  // empty text still gets a size here; Decode refuses it later.
  if (status == 1) {
    if (size < 16) return 0;
    const std::uint32_t length = Read32(first_bytes, 12);
    if (length > kMaxErrorLength) return refuse("error text too long");
    return 16 + std::size_t{length};
  }
  if (status != 0) return refuse("unknown status");
  if (size < at + kHeaderSize) return 0;
  const std::uint64_t pixels =
      std::uint64_t{Read32(first_bytes, at + 12)} * Read32(first_bytes, at + 16);
  // The offset plus kHeaderSize is at most kMaxHeadSize, so this bound keeps the sum below from
  // overflowing. For 1920 × 1080 with no warning, the size is 20 + 2,073,600 × 4 = 8,294,420.
  if (pixels > (SIZE_MAX - kMaxHeadSize) / 4) return refuse("image size out of range");
  return at + kHeaderSize + static_cast<std::size_t>(pixels) * 4;
}

std::string EncodeError(const std::string& message) {
  // Texts are cut to kMaxErrorLength so that the reader's length check accepts them.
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
  // The squared side is computed in 64 bits, so it cannot overflow. For max_side 8192 and
  // max_pixels 16,777,216, the result is 16 + 4096 + 20 + 67,108,864 = 67,112,996.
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
  // When called for the image after a warning, a short or foreign start is reported as a warning
  // without an image.
  if (size < 12 || std::memcmp(bytes.data() + at, kMagic, sizeof kMagic) != 0)
    return Problem(problem, warned ? "a warning without an image" : "no image message");
  if (Get32(bytes, at + 4) != kVersion) return Problem(problem, "wrong message version");
  const std::uint32_t status = Get32(bytes, at + 8);
  if (status == kWarningStatus && !warned) {
    if (size < 16) return Problem(problem, "truncated warning");
    const std::uint32_t length = Get32(bytes, at + 12);
    if (length == 0) return Problem(problem, "empty warning text");
    if (length > kMaxErrorLength) return Problem(problem, "warning text too long");
    // This check keeps `image_at` within the bytes, so the subtraction below cannot wrap.
    if (size < 16 + std::size_t{length}) return Problem(problem, "truncated warning");
    // The image's own message follows, and nothing else may.
    const std::size_t image_at = at + 16 + length;
    // The following status must be 0 here, so a second warning or an error after a warning is
    // refused with this reason.
    if (bytes.size() - image_at < 12 || Get32(bytes, image_at + 8) != 0)
      return Problem(problem, "a warning without an image");
    // The image is checked before the warning text. On success, the recursion has already set the
    // width, height and pixels_at.
    if (!DecodeAt(bytes, image_at, true, limits, answer, problem)) return false;
    // The texts are C strings at the helper's end: a NUL would cut what the user is shown.
    if (std::memchr(bytes.data() + at + 16, '\0', length) != nullptr)
      return Problem(problem, "warning text with a NUL byte");
    answer->warning = bytes.substr(at + 16, length);
    return true;
  }
  if (status == 1) {
    if (size < 16) return Problem(problem, "truncated error message");
    const std::uint32_t length = Get32(bytes, at + 12);
    if (length > kMaxErrorLength) return Problem(problem, "error text too long");
    // The error text must fill the rest of the bytes exactly, because nothing may follow it.
    if (size != 16 + std::size_t{length}) return Problem(problem, "wrong message size");
    if (length == 0) return Problem(problem, "empty error text");
    if (std::memchr(bytes.data() + at + 16, '\0', length) != nullptr)
      return Problem(problem, "error text with a NUL byte");
    answer->error = bytes.substr(at + 16);
    return true;
  }
  if (status != 0) return Problem(problem, "unknown status");
  if (size < kHeaderSize) return Problem(problem, "truncated image header");
  const std::uint64_t width = Get32(bytes, at + 12);
  const std::uint64_t height = Get32(bytes, at + 16);
  if (width == 0 || height == 0) return Problem(problem, "image without pixels");
  // Width and height are held in 64 bits, so their product cannot overflow before it is compared.
  if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels)
    return Problem(problem, "image over the size limits");
  // For example, a 2 × 3 image needs 24 pixel bytes, so a complete message is 44 bytes.
  if (size - kHeaderSize != width * height * 4) return Problem(problem, "wrong message size");
  answer->width = static_cast<std::uint32_t>(width);
  answer->height = static_cast<std::uint32_t>(height);
  // After a warning whose text is 10 bytes, `at` is 26 and the pixels start at 46.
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
