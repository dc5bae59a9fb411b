#include "resource/image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace ImageDecoder {
namespace {

std::string Dimensions(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

bool Fail(std::string* reason, std::string text) {
  *reason = std::move(text);
  return false;
}

constexpr char kTgaSignature[] = "TRUEVISION-XFILE.";

// TGA 2.0 ends in extension and developer area offsets (4 bytes each), the signature and a 0.
QByteArray TgaFooter() {
  return QByteArray(8, '\0') + QByteArray(kTgaSignature) + QByteArray(1, '\0');
}

bool HasTgaFooter(const std::string& bytes) {
  const std::size_t length = sizeof kTgaSignature;  // with its 0
  return bytes.size() >= length + 8 &&
         std::memcmp(bytes.data() + bytes.size() - length, kTgaSignature, length) == 0;
}

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(bytes[at])} |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 16 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 3])} << 24;
}

// Qt's BMP reader takes a file whose pixel rows end early (or start past its end) for a whole
// image and leaves the rows it did not read as the allocation left them; so it does with the
// pixels that run-length data skips or leaves out. Whether the file holds all its rows is checked
// here, on the header the reader has already accepted: where the rows start, and how many bytes
// they take. Run-length BMP files are refused (the decoder before this one did not read them).
// Empty when the pixels are all there, otherwise the reason.
std::string BmpPixelProblem(const std::string& bytes, std::uint64_t width, std::uint64_t height) {
  const std::string cut = "damaged or incomplete BMP data (its pixel rows are cut short)";
  if (bytes.size() < 30) return cut;
  const std::uint64_t offset = Little32(bytes, 10);
  const std::uint32_t header = Little32(bytes, 14);
  const std::size_t bits_at = header == 12 ? 24 : 28;
  if (bytes.size() < bits_at + 2) return cut;
  const std::uint64_t bits = static_cast<unsigned char>(bytes[bits_at]) |
                             std::uint64_t{static_cast<unsigned char>(bytes[bits_at + 1])} << 8;
  const std::uint32_t compression =
      header == 12 || bytes.size() < 34 ? 0 : Little32(bytes, 30);
  if (compression == 1 || compression == 2) return "run-length compressed BMP is not supported";
  if (offset >= bytes.size()) return cut;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  return offset + stride * height <= bytes.size() ? std::string() : cut;
}

// The upper-case name used in messages: "PNG", "JPEG", ...
std::string Label(const QByteArray& format) { return format.toUpper().toStdString(); }

}  // namespace

const std::vector<std::string>& Formats() {
  static const std::vector<std::string> formats = {"png", "jpeg", "bmp", "gif", "tga"};
  return formats;
}

bool Decode(const std::string& bytes, const Limits& limits, Image* out, std::string* reason) {
  *out = Image{};
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Fail(reason, "file too large for the image decoder");
  // The reader works on the caller's bytes in place, but for a TGA file without the footer of
  // TGA 2.0, which Qt's TGA reader needs to take a file for TGA: such a file gets an empty one.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return Fail(reason, "cannot read the image data");

  // Each of our readers in turn decides from the content alone, the file name is not asked, and
  // the first that takes the file decodes it: the reader that gives the size is the decoder. Qt's
  // other readers (ICO, XPM, PBM, TIFF, WebP, ...) never see the file.
  std::unique_ptr<QImageReader> reader;
  QByteArray format;
  for (const std::string& name : Formats()) {
    format = QByteArray::fromStdString(name);
    if (format == "tga" && !bytes.empty() && !HasTgaFooter(bytes)) {
      buffer.close();
      data = QByteArray(bytes.data(), static_cast<int>(bytes.size())) + TgaFooter();
      buffer.setBuffer(&data);
      if (!buffer.open(QIODevice::ReadOnly)) return Fail(reason, "cannot read the image data");
    }
    buffer.seek(0);
    reader = std::make_unique<QImageReader>(&buffer, format);
    reader->setAutoDetectImageFormat(false);
    reader->setAutoTransform(false);
    if (reader->canRead()) break;
    reader.reset();
  }
  if (reader == nullptr) return Fail(reason, "not a recognised image format");

  // The size the same reader will decode, from the header alone.
  const QSize declared = reader->size();
  if (!declared.isValid()) return Fail(reason, Label(format) + " header without a valid image size");
  if (declared.isEmpty()) return Fail(reason, "image without pixels");
  const auto width = static_cast<std::uint64_t>(declared.width());
  const auto height = static_cast<std::uint64_t>(declared.height());
  if (width > limits.max_side || height > limits.max_side)
    return Fail(reason, Dimensions(width, height) + " pixels exceed the largest texture side of " +
                            std::to_string(limits.max_side));
  if (width * height > limits.max_pixels)
    return Fail(reason, Dimensions(width, height) + " pixels exceed the limit of " +
                            std::to_string(limits.max_pixels) + " pixels");

  if (format == "bmp") {
    std::string problem = BmpPixelProblem(bytes, width, height);
    if (!problem.empty()) return Fail(reason, std::move(problem));
  }

  QImage image;
  try {
    if (!reader->read(&image) || image.isNull())
      return Fail(reason, "damaged or incomplete " + Label(format) + " data (" +
                              reader->errorString().toStdString() + ")");
    if (image.width() != declared.width() || image.height() != declared.height())
      return Fail(reason, "the decoded size " + Dimensions(image.width(), image.height()) +
                              " differs from the declared " + Dimensions(width, height));
    // Straight (not premultiplied) alpha, bytes R, G, B, A whatever the file held.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return Fail(reason, "out of memory while converting the image");
    if (static_cast<std::size_t>(image.bytesPerLine()) != width * 4)
      return Fail(reason, "unexpected row layout of the decoded image");
    out->width = static_cast<std::uint32_t>(width);
    out->height = static_cast<std::uint32_t>(height);
    out->pixels = std::move(image);
  } catch (const std::bad_alloc&) {
    *out = Image{};
    return Fail(reason, "out of memory while decoding the image");
  }
  return true;
}

}  // namespace ImageDecoder
