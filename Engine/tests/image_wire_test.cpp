/*
 * Tests ImageWire's message format: images, errors and warnings are encoded, decoded back against
 * ImageDecoder limits, and malformed bytes are refused. The helpers build raw messages by hand:
 * the tag "VIMG", then 32-bit fields for version, status and two more values, which are width and
 * height for an image or a text length for an error or warning. In the cases shown, status 0
 * carries pixels, 1 an error text and 2 a warning that must come before an image. Decode fills an
 * Answer, or gives a problem text when it refuses the bytes; FrameSize gives the length of a whole
 * message once its header has arrived.
 */
#include "resource/image_wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string U32(std::uint32_t value) {
  // The bytes of value in this machine's own order; every hand-built message below is made from
  // these.
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Message(std::uint32_t width, std::uint32_t height, std::size_t pixel_bytes) {
  // The header is 4 + 4 × 4 = 20 bytes, and the pixels are filled with 0x7f. At 4 bytes per pixel,
  // a 2 × 2 image needs 16 bytes, so Message(2, 2, 15) and Message(2, 2, 17) are both wrong.
  return "VIMG" + U32(1) + U32(0) + U32(width) + U32(height) + std::string(pixel_bytes, '\x7f');
}

ImageDecoder::Limits SmallLimits() {
  ImageDecoder::Limits limits;
  limits.max_side = 64;
  // With a side limit of 64 and a pixel limit of 2048, 65 × 1 breaks the side limit, while 64 × 33
  // = 2112 breaks only the pixel count.
  limits.max_pixels = 64 * 32;
  return limits;
}

TEST(ImageWireTest, AnImageAndAnErrorReadBack) {
  ImageDecoder::Image image;
  image.width = 2;
  image.height = 3;
  image.pixels = QImage(2, 3, QImage::Format_RGBA8888);
  image.pixels.fill(QColor(1, 2, 3, 4));
  const std::string bytes = ImageWire::EncodeImage(image);
  ImageWire::Answer answer;
  std::string problem;
  ASSERT_TRUE(ImageWire::Decode(bytes, SmallLimits(), &answer, &problem)) << problem;
  EXPECT_TRUE(answer.error.empty());
  EXPECT_EQ(answer.width, 2u);
  EXPECT_EQ(answer.height, 3u);
  // The size of a whole message is known from its header alone and covers every byte of it.
  EXPECT_EQ(ImageWire::FrameSize(bytes.data(), bytes.size()), bytes.size());
  // The first RGBA pixel starts right after the header.
  EXPECT_EQ(bytes.substr(ImageWire::kHeaderSize, 4), std::string("\x01\x02\x03\x04", 4));

  // The same answer is reused here, so the error must replace what the image left in it.
  ASSERT_TRUE(ImageWire::Decode(ImageWire::EncodeError("Failed: why"), SmallLimits(), &answer,
                                &problem));
  EXPECT_EQ(answer.error, "Failed: why");
}

// A warning goes before its image as one message: the image's pixels follow the warning.
TEST(ImageWireTest, AWarnedImageReadsBackWithItsWarning) {
  ImageDecoder::Image image;
  image.width = 2;
  image.height = 1;
  image.pixels = QImage(2, 1, QImage::Format_RGBA8888);
  image.pixels.fill(QColor(1, 2, 3, 4));
  const std::string warning = ImageWire::EncodeWarning("Image \"a.gif\" is incomplete");
  const std::string bytes = warning + ImageWire::EncodeImage(image);
  ImageWire::Answer answer;
  std::string problem;
  ASSERT_TRUE(ImageWire::Decode(bytes, SmallLimits(), &answer, &problem)) << problem;
  EXPECT_TRUE(answer.error.empty());
  EXPECT_EQ(answer.warning, "Image \"a.gif\" is incomplete");
  EXPECT_EQ(answer.width, 2u);
  EXPECT_EQ(answer.height, 1u);
  // pixels_at counts from the start of the whole input, past the warning and the image's header.
  EXPECT_EQ(answer.pixels_at, warning.size() + ImageWire::kHeaderSize);
  EXPECT_EQ(bytes.substr(answer.pixels_at), std::string("\x01\x02\x03\x04\x01\x02\x03\x04", 8));
  EXPECT_EQ(ImageWire::FrameSize(bytes.data(), bytes.size()), bytes.size());
  // Until the image's header is there, the size is not known.
  EXPECT_EQ(ImageWire::FrameSize(bytes.data(), warning.size() + 19), 0u);
  // A warning together with its image still fits within the largest message the limits allow.
  EXPECT_LE(bytes.size(), ImageWire::MaxMessageSize(SmallLimits()));

  // A message without a warning is read as it always was.
  ASSERT_TRUE(ImageWire::Decode(ImageWire::EncodeImage(image), SmallLimits(), &answer, &problem));
  EXPECT_TRUE(answer.warning.empty());
  EXPECT_EQ(answer.pixels_at, ImageWire::kHeaderSize);
}

// Whatever arrives from the helper, only a whole, consistent message within the limits passes.
TEST(ImageWireTest, MalformedAnswersAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // SizeProductOverflowing declares 2^31 × 2^31 pixels. WarningBeforeAnError and TwoWarnings show
  // that a warning may only be followed by one image.
  const Case cases[] = {
      {"Empty", ""},
      {"OtherMagic", "VMSH" + U32(1) + U32(0) + U32(1) + U32(1) + std::string(4, '\0')},
      {"OtherVersion", "VIMG" + U32(2) + U32(0) + U32(1) + U32(1) + std::string(4, '\0')},
      {"UnknownStatus", "VIMG" + U32(1) + U32(7) + U32(1) + U32(1) + std::string(4, '\0')},
      {"CutHeader", Message(1, 1, 4).substr(0, 18)},
      {"TooFewPixels", Message(2, 2, 15)},
      {"TooManyPixels", Message(2, 2, 17)},
      {"NoPixels", Message(0, 4, 0)},
      {"WiderThanTheLimit", Message(65, 1, 65 * 4)},
      {"MorePixelsThanTheLimit", Message(64, 33, 64 * 33 * 4)},
      {"SizeProductOverflowing", Message(0x80000000u, 0x80000000u, 0)},
      {"ErrorCut", "VIMG" + U32(1) + U32(1) + U32(10) + "short"},
      {"ErrorLonger", "VIMG" + U32(1) + U32(1) + U32(2) + "long"},
      {"ErrorEmpty", "VIMG" + U32(1) + U32(1) + U32(0)},
      {"ErrorOverTheCap", "VIMG" + U32(1) + U32(1) + U32(5000) + std::string(5000, 'x')},
      {"WarningAlone", "VIMG" + U32(1) + U32(2) + U32(1) + "w"},
      {"WarningBeforeAnError", "VIMG" + U32(1) + U32(2) + U32(1) + "w" + "VIMG" + U32(1) +
                                   U32(1) + U32(1) + "e"},
      {"TwoWarnings", "VIMG" + U32(1) + U32(2) + U32(1) + "w" + "VIMG" + U32(1) + U32(2) +
                          U32(1) + "w" + Message(1, 1, 4)},
      {"WarningEmpty", "VIMG" + U32(1) + U32(2) + U32(0) + Message(1, 1, 4)},
      {"WarningCut", "VIMG" + U32(1) + U32(2) + U32(10) + "short"},
      {"WarningOverTheCap",
       "VIMG" + U32(1) + U32(2) + U32(5000) + std::string(5000, 'x') + Message(1, 1, 4)},
      {"ErrorWithANul", "VIMG" + U32(1) + U32(1) + U32(3) + std::string("\0ab", 3)},
      {"WarningWithANul",
       "VIMG" + U32(1) + U32(2) + U32(3) + std::string("a\0b", 3) + Message(1, 1, 4)},
      {"WarnedImageCut", "VIMG" + U32(1) + U32(2) + U32(1) + "w" + Message(2, 2, 15)},
  };
  for (const Case& c : cases) {
    // Names the case in any failure, since every case runs through the same checks.
    SCOPED_TRACE(c.name);
    ImageWire::Answer answer;
    std::string problem;
    EXPECT_FALSE(ImageWire::Decode(c.bytes, SmallLimits(), &answer, &problem));
    // A refusal must also say why, never just return false.
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
