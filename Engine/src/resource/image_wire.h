#pragma once

#include <cstdint>
#include <string>

#include "resource/image_decoder.h"

// The checked binary form in which the image import helper hands back its result, native byte
// order (both ends are the same build):
//   "VIMG" | u32 format version (1) | u32 status
//   status 0: u32 width w | u32 height h | w * h * 4 bytes R, G, B, A, rows top first
//   status 1: u32 length | that many bytes of error text
//   status 2: u32 length | that many bytes of a warning (a picture decoded from incomplete
//             data), then the image's own message (status 0) as one message with it
// Nothing follows. The reader checks the size against the limits the helper was given and
// against the bytes received. A helper that writes no warning writes what it always did.
namespace ImageWire {

inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kMaxErrorLength = 4096;
inline constexpr std::size_t kHeaderSize = 20;

// The message of an image: this header, then the image's Rgba() bytes (written apart, so that
// the pixels are not copied).
std::string EncodeImageHeader(const ImageDecoder::Image& image);
std::string EncodeImage(const ImageDecoder::Image& image);
std::string EncodeError(const std::string& message);
// The warning that goes before an image's header (the image's message follows it at once).
std::string EncodeWarning(const std::string& message);

// The most bytes a message may need before its size is known: a warning of the longest text
// and the image header after it.
inline constexpr std::size_t kMaxHeadSize = 16 + kMaxErrorLength + kHeaderSize;

// The size of the message that starts `first_bytes` (an image's or an error's), once enough of
// it is there (20 bytes for an image, 16 for an error, a warning and 20 bytes for a warned
// image); 0 before; SIZE_MAX, with `problem` set when given, when the bytes cannot start a
// message. It takes constant time, and gives a size or SIZE_MAX once kMaxHeadSize bytes are
// there. An announced image size is not checked against any limit here.
std::size_t FrameSize(const char* first_bytes, std::size_t size, std::string* problem = nullptr);

// The largest message an image within `limits` can make.
std::size_t MaxMessageSize(const ImageDecoder::Limits& limits);

// What a valid message holds: an error text, or an image whose pixels are the message's bytes
// from `pixels_at` on (they are not copied), with the helper's warning about it if there was one.
struct Answer {
  std::string error;
  std::string warning;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t pixels_at = kHeaderSize;
};

// Checks a complete message. Returns false with `problem` set when the bytes are not one valid
// message for an image within `limits`; otherwise true with `answer` filled: either its error
// set, or its size with an empty error.
bool Decode(const std::string& bytes, const ImageDecoder::Limits& limits, Answer* answer,
            std::string* problem);

}  // namespace ImageWire
