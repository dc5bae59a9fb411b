#include "resource/image_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QVariant>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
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

// KDE's TGA and HDR readers take a file whose pixels end early (uncompressed TGA; HDR of either
// form) for a whole image, the missing pixels left as the allocation left them. Whether such a
// file holds all its pixels is checked here, on the header the reader has already accepted
// (run-length TGA the reader checks itself). Empty when the pixels are all there, otherwise the
// reason.
std::string UncompressedPixelProblem(const QByteArray& format, const std::string& bytes,
                                     std::uint64_t width, std::uint64_t height) {
  const std::string cut = "damaged or incomplete " + format.toUpper().toStdString() +
                          " data (its pixels are cut short)";
  const auto at = [&](std::size_t i) -> std::uint64_t {
    return static_cast<unsigned char>(bytes[i]);
  };
  if (format == "tga") {
    if (bytes.size() < 18) return cut;
    const std::uint64_t type = at(2);
    if (type != 1 && type != 2 && type != 3) return std::string();
    const std::uint64_t palette = at(1) == 0 ? 0 : (at(5) | at(6) << 8) * ((at(7) + 7) / 8);
    const std::uint64_t pixels = width * height * ((at(16) + 7) / 8);
    return 18 + at(0) + palette + pixels <= bytes.size() ? std::string() : cut;
  }
  if (format == "hdr") {
    // The pixels follow the resolution line, row by row. A row of the newer run-length form
    // starts with 2, 2 and its width (for widths of 8 to 32767), then holds each of the four
    // channels as packets: a count over 128 repeats the next byte count - 128 times, another
    // count is followed by that many bytes. Any other row is flat: 4 bytes a pixel.
    const std::size_t end = bytes.find("\n\n");
    const std::size_t line_end = end == std::string::npos ? end : bytes.find('\n', end + 2);
    if (line_end == std::string::npos) return cut;
    std::size_t next = line_end + 1;
    for (std::uint64_t row = 0; row < height; ++row) {
      const bool run_length = width >= 8 && width <= 32767 && bytes.size() >= next + 4 &&
                              at(next) == 2 && at(next + 1) == 2 &&
                              (at(next + 2) << 8 | at(next + 3)) == width;
      if (!run_length) {
        if (bytes.size() - std::min(bytes.size(), next) < width * 4) return cut;
        next += width * 4;
        continue;
      }
      next += 4;
      for (int channel = 0; channel < 4; ++channel)
        for (std::uint64_t x = 0; x < width;) {
          if (next >= bytes.size()) return cut;
          const std::uint64_t count = at(next++);
          if (count == 0 || count == 128) return "damaged HDR data (an empty run)";
          const std::uint64_t length = count > 128 ? count - 128 : count;
          if (x + length > width) return "damaged HDR data (a run past the end of its row)";
          next += count > 128 ? 1 : length;
          if (next > bytes.size()) return cut;
          x += length;
        }
    }
    return std::string();
  }
  return std::string();
}

// The upper-case name used in messages: "PNG", "JPEG", ...
std::string Label(const QByteArray& format) { return format.toUpper().toStdString(); }

// One reader of ours: a format Qt decodes itself (PNG, BMP: no installed plugin claims them), or
// a plugin file, named exactly, whose handler is made here. Qt would pick among all installed
// plugins that claim a format (two claim "tga"); loading the files by path makes the choice ours.
struct Reader {
  const char* format;  // the format name the handler is made for
  const char* plugin;  // the file in Qt's imageformats folder, or nullptr for Qt's own
};

// In the order they are tried. TGA is KDE's reader: it reads every common kind (Qt's reads only
// uncompressed true colour, and its 16-bit colours come out dark: 5-bit values not scaled up).
const Reader kReaders[] = {
    {"png", nullptr},           {"jpeg", "libqjpeg.so"}, {"bmp", nullptr},
    {"gif", "libqgif.so"},      {"tga", "kimg_tga.so"},
    {"psd", "kimg_psd.so"},     {"hdr", "kimg_hdr.so"},
};

// The plugin instance of a file, loaded on first use and kept for the process (as Qt keeps its
// own plugins), or nullptr when it is missing. A PNG or BMP loads none.
QImageIOPlugin* Plugin(const char* file) {
  static std::mutex mutex;
  static std::map<std::string, QImageIOPlugin*> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto found = loaded.find(file);
  if (found != loaded.end()) return found->second;
  const QString folder = QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/imageformats/";
  auto* loader = new QPluginLoader(folder + file);  // never unloaded
  QImageIOPlugin* plugin = qobject_cast<QImageIOPlugin*>(loader->instance());
  loaded.emplace(file, plugin);
  return plugin;
}

// The handler of one reader for the image on `device`, whether or not it takes the content.
class Handler {
 public:
  Handler(const Reader& reader, QIODevice* device) {
    if (reader.plugin == nullptr) {
      reader_ = std::make_unique<QImageReader>(device, reader.format);
      reader_->setAutoDetectImageFormat(false);
      reader_->setAutoTransform(false);
      return;
    }
    QImageIOPlugin* plugin = Plugin(reader.plugin);
    if (plugin != nullptr && (plugin->capabilities(device, reader.format) & QImageIOPlugin::CanRead))
      handler_.reset(plugin->create(device, reader.format));
  }

  bool CanRead() const {
    if (reader_ != nullptr) return reader_->canRead();
    return handler_ != nullptr && handler_->canRead();
  }

  // The size from the header, before any pixel is decoded; invalid when the reader can't tell.
  QSize Size() const {
    if (reader_ != nullptr) return reader_->size();
    if (!handler_->supportsOption(QImageIOHandler::Size)) return QSize();
    return handler_->option(QImageIOHandler::Size).toSize();
  }

  bool Read(QImage* image, std::string* error) {
    if (reader_ != nullptr) {
      if (reader_->read(image)) return true;
      *error = reader_->errorString().toStdString();
      return false;
    }
    if (handler_->read(image)) return true;
    *error = "Unable to read image data";  // as QImageReader words it
    return false;
  }

 private:
  std::unique_ptr<QImageReader> reader_;
  std::unique_ptr<QImageIOHandler> handler_;
};

std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

// The size in the header of the formats whose readers don't report it before decoding; the
// decoded image must then have it. Invalid when the header holds none.
QSize HeaderSize(const QByteArray& format, const std::string& bytes) {
  constexpr std::uint32_t kLargest = std::numeric_limits<int>::max();
  if (format == "tga" && bytes.size() >= 18) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    return QSize(at(12) | at(13) << 8, at(14) | at(15) << 8);
  }
  if (format == "psd" && bytes.size() >= 26) {
    const std::uint32_t height = Big32(bytes, 14), width = Big32(bytes, 18);
    if (width <= kLargest && height <= kLargest)
      return QSize(static_cast<int>(width), static_cast<int>(height));
    return QSize();
  }
  if (format == "hdr") {
    // Header lines up to an empty one, then the resolution line: "-Y height +X width" (rows top
    // first, the usual case) or another order of the two axes.
    const std::size_t end = bytes.find("\n\n");
    if (end == std::string::npos) return QSize();
    const std::size_t line_end = bytes.find('\n', end + 2);
    const std::string line = bytes.substr(end + 2, line_end == std::string::npos
                                                        ? std::string::npos
                                                        : line_end - end - 2);
    char axis1[3] = {}, axis2[3] = {};
    unsigned long first = 0, second = 0;
    if (std::sscanf(line.c_str(), "%2s %lu %2s %lu", axis1, &first, axis2, &second) != 4)
      return QSize();
    if (first > kLargest || second > kLargest) return QSize();
    const bool y_first = axis1[1] == 'Y';
    return y_first ? QSize(static_cast<int>(second), static_cast<int>(first))
                   : QSize(static_cast<int>(first), static_cast<int>(second));
  }
  return QSize();
}

// Where a JPEG's data ends early: the markers from the start of the image are walked to the
// end-of-image marker, each segment by its length and each scan's entropy-coded data to the
// marker after it. A file that ends before the end-of-image marker decodes, as libjpeg fills in
// what is missing (grey), but is incomplete: a baseline picture lacks its last rows, a
// progressive one its later scans. Empty when the marker is there.
std::string JpegIncomplete(const std::string& bytes) {
  const std::string cut = "its JPEG data ends before the end of the picture";
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // A marker: 0xFF, any fill bytes 0xFF, then its code. Bytes between markers are skipped, as
    // libjpeg skips them.
    if (at(pos) != 0xFF) {
      ++pos;
      continue;
    }
    while (pos + 1 < bytes.size() && at(pos + 1) == 0xFF) ++pos;
    if (pos + 1 >= bytes.size()) return cut;
    const unsigned marker = at(pos + 1);
    pos += 2;
    if (marker == 0xD9) return std::string();  // end of image
    // Markers without a segment: start of image, restarts, TEM, and a stray 0x00.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00)
      continue;
    if (pos + 2 > bytes.size()) return cut;
    const std::size_t length = std::size_t{at(pos)} << 8 | at(pos + 1);
    if (length < 2) return std::string();  // damaged, not cut: libjpeg decides
    pos += length;
    if (pos > bytes.size()) return cut;
    if (marker != 0xDA) continue;
    // A scan's entropy-coded data runs to the next marker other than a stuffed 0xFF 0x00 or a
    // restart.
    for (;; ++pos) {
      if (pos + 1 >= bytes.size()) return cut;
      if (at(pos) != 0xFF) continue;
      const unsigned next = at(pos + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) continue;
      break;
    }
  }
  return cut;
}

// Whether a GIF's first picture is complete: its LZW data is followed through, counting the
// pixels it gives (the table keeps only each code's length), until it has given every pixel of
// the picture's frame. Data that ends first, in a cut file or at an early end code, leaves the
// rest of the picture as Qt's reader filled it. Empty when every pixel is there, or when the file
// is damaged in a way the reader judges itself.
std::string GifIncomplete(const std::string& bytes) {
  const std::string cut = "its GIF data ends before the last of its pixels";
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 13) return std::string();
  std::size_t pos = 13;
  if (at(10) & 0x80) pos += 3 * (std::size_t{2} << (at(10) & 7));
  // Extensions come before the picture; each is a label and sub-blocks up to an empty one.
  while (pos < bytes.size() && at(pos) == 0x21) {
    pos += 2;
    while (pos < bytes.size() && at(pos) != 0) pos += 1 + at(pos);
    ++pos;
  }
  if (pos >= bytes.size() || at(pos) != 0x2C) return std::string();
  if (pos + 11 > bytes.size()) return cut;
  const std::uint64_t width = at(pos + 5) | std::uint64_t{at(pos + 6)} << 8;
  const std::uint64_t height = at(pos + 7) | std::uint64_t{at(pos + 8)} << 8;
  const unsigned flags = at(pos + 9);
  pos += 10;
  if (flags & 0x80) pos += 3 * (std::size_t{2} << (flags & 7));
  if (pos >= bytes.size()) return cut;
  const unsigned min_size = at(pos++);
  if (min_size < 1 || min_size > 11) return std::string();

  const std::uint64_t needed = width * height;
  const unsigned clear = 1u << min_size;
  const unsigned end = clear + 1;
  std::vector<std::uint32_t> lengths(4096, 1);
  unsigned next = clear + 2;
  unsigned code_size = min_size + 1;
  long previous = -1;
  std::uint64_t produced = 0;
  // The bit reader over the sub-blocks.
  std::size_t block_end = pos;  // the data of the current sub-block ends here
  std::uint32_t buffer = 0;
  unsigned bits = 0;
  for (;;) {
    if (produced >= needed) return std::string();
    while (bits < code_size) {
      if (pos == block_end) {
        if (pos >= bytes.size()) return cut;
        const unsigned count = at(pos++);
        if (count == 0) return cut;  // the data ends: no more codes
        block_end = pos + count;
      }
      if (pos >= bytes.size()) return cut;
      buffer |= std::uint32_t{at(pos++)} << bits;
      bits += 8;
    }
    const unsigned code = buffer & ((1u << code_size) - 1);
    buffer >>= code_size;
    bits -= code_size;
    if (code == clear) {
      next = clear + 2;
      code_size = min_size + 1;
      previous = -1;
      continue;
    }
    if (code == end) return cut;
    if (previous < 0) {
      if (code > clear) return std::string();  // damaged
      produced += 1;
      previous = code;
      continue;
    }
    std::uint32_t length = 0;
    if (code < next) {
      length = lengths[code];
    } else if (code == next) {
      length = lengths[static_cast<std::size_t>(previous)] + 1;
    } else {
      return std::string();  // damaged
    }
    produced += length;
    if (next < 4096) {
      lengths[next++] = lengths[static_cast<std::size_t>(previous)] + 1;
      if (next == (1u << code_size) && code_size < 12) ++code_size;
    }
    previous = code;
  }
}

}  // namespace

std::string IncompleteMessage(const std::string& path, const std::string& incomplete) {
  return "Image \"" + path + "\" is incomplete: " + incomplete +
         "; the missing part is shown as the decoder filled it";
}

const std::vector<std::string>& Formats() {
  static const std::vector<std::string> formats = {"png", "jpeg", "bmp", "gif", "tga", "psd", "hdr"};
  return formats;
}

bool Decode(const std::string& bytes, const Limits& limits, Image* out, std::string* reason) {
  *out = Image{};
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 64))
    return Fail(reason, "file too large for the image decoder");
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return Fail(reason, "cannot read the image data");

  // Each of our readers in turn decides from the content alone, the file name is not asked, and
  // the first that takes the file decodes it: the reader that gives the size is the decoder. Qt's
  // other readers (ICO, XPM, PBM, TIFF, WebP, ...) never see the file. The readers work on the
  // caller's bytes in place.
  std::unique_ptr<Handler> handler;
  QByteArray format;
  for (const Reader& candidate : kReaders) {
    format = candidate.format;
    if (!buffer.seek(0)) return Fail(reason, "cannot read the image data");
    handler = std::make_unique<Handler>(candidate, &buffer);
    if (handler->CanRead()) break;
    handler.reset();
  }
  if (handler == nullptr) return Fail(reason, "not a recognised image format");

  // The size the same reader will decode, from the header alone.
  QSize declared = handler->Size();
  // A BMP stored top row first says so with a negative height, which Qt's reader decodes the
  // right way up but reports as the size.
  if (format == "bmp" && declared.width() > 0 && declared.height() < 0 &&
      declared.height() > std::numeric_limits<int>::min()) {
    declared.setHeight(-declared.height());
  }
  if (!declared.isValid()) declared = HeaderSize(format, bytes);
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
  {
    std::string problem = UncompressedPixelProblem(format, bytes, width, height);
    if (!problem.empty()) return Fail(reason, std::move(problem));
  }

  QImage image;
  try {
    std::string error;
    if (!handler->Read(&image, &error) || image.isNull())
      return Fail(reason, "damaged or incomplete " + Label(format) + " data (" + error + ")");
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
    if (format == "jpeg") out->incomplete = JpegIncomplete(bytes);
    if (format == "gif") out->incomplete = GifIncomplete(bytes);
  } catch (const std::bad_alloc&) {
    *out = Image{};
    return Fail(reason, "out of memory while decoding the image");
  }
  return true;
}

}  // namespace ImageDecoder
