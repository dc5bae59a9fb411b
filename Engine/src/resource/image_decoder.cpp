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

#include <stb_image.h>

#include <algorithm>
#include <cmath>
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

std::uint32_t Little16(const std::string& bytes, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(bytes[at])} |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8;
}

unsigned BitCount(std::uint32_t mask) {
  unsigned count = 0;
  for (; mask != 0; mask >>= 1) count += mask & 1;
  return count;
}

// The red, green, blue and alpha masks of a BMP of 16 or 32 bits a pixel, as Qt's reader takes
// them: from the header's bit fields (after a 40-byte header, or inside a larger one), or for
// uncompressed files 5-5-5 and 8-8-8. Alpha only from a header large enough to hold its mask.
// False for other files.
bool BmpMasks(const std::string& bytes, std::uint32_t masks[4]) {
  if (bytes.size() < 54) return false;
  const std::uint32_t header = Little32(bytes, 14);
  if (header < 40) return false;
  const std::uint32_t bits = Little16(bytes, 28);
  const std::uint32_t compression = Little32(bytes, 30);
  if (bits != 16 && bits != 32) return false;
  masks[3] = 0;
  // An OS/2 2.x header has no bit fields.
  if (header == 64 && compression != 0) return false;
  if (compression == 0) {
    masks[0] = bits == 16 ? 0x7C00 : 0xFF0000;
    masks[1] = bits == 16 ? 0x03E0 : 0x00FF00;
    masks[2] = bits == 16 ? 0x001F : 0x0000FF;
    return true;
  }
  if (compression != 3 || bytes.size() < 66) return false;
  for (int i = 0; i < 3; ++i) masks[i] = Little32(bytes, 54 + 4 * i);
  if (header >= 108 && bytes.size() >= 70) masks[3] = Little32(bytes, 66);
  return true;
}

// The BMP kinds that Qt's reader refuses, or decodes to wrong pixels, named; empty for a file it
// reads right. Qt's reader takes the info headers of 12 (OS/2 1.x), 40, 64 (OS/2 2.x), 108 and
// 124 bytes, of 1, 4, 8, 16, 24 and 32 bits a pixel, with bit fields of up to 8 bits each.
std::string BmpKindProblem(const std::string& bytes) {
  if (bytes.size() < 30) return std::string();
  const std::uint32_t header = Little32(bytes, 14);
  const std::uint32_t bits = Little16(bytes, header == 12 ? 24 : 28);
  const std::uint32_t compression = header == 12 || bytes.size() < 34 ? 0 : Little32(bytes, 30);
  // OS/2 2.x headers (64 bytes) give 3 and 4 other meanings: Huffman and 24-bit run-length.
  if (compression == 1 || compression == 2 || (header == 64 && compression == 4))
    return "run-length compressed BMP is not supported";
  if (header == 64 && compression == 3) return "Huffman-coded BMP is not supported";
  if (compression == 4) return "BMP holding a JPEG picture is not supported";
  if (compression == 5) return "BMP holding a PNG picture is not supported";
  if (compression == 6) return "BMP with alpha bit fields after a 40-byte header is not supported";
  if (header != 12 && header != 40 && header != 64 && header != 108 && header != 124) {
    // The other sizes of the BMP headers there are: OS/2 2.x cut to 16 bytes, the 52- and
    // 56-byte headers of the bit fields (BITMAPV2 and V3).
    if (header == 16 || header == 52 || header == 56)
      return "BMP with a " + std::to_string(header) + "-byte header is not supported";
    return "damaged BMP header (an info header of " + std::to_string(header) + " bytes)";
  }
  if (bits == 2) return "2-bit BMP is not supported";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return "BMP of " + std::to_string(bits) + " bits a pixel is not supported";
  // Qt's reader takes an OS/2 palette as one of 2^bits entries, whatever the file holds, and then
  // reads the pixels from the end of that.
  if (header == 12 && bits <= 8 && bytes.size() >= 14) {
    const std::uint64_t offset = Little32(bytes, 10);
    if (offset < 14 + 12 + 3 * (std::uint64_t{1} << bits))
      return "OS/2 bitmaps with a short palette are not supported";
  }
  std::uint32_t masks[4];
  if (BmpMasks(bytes, masks)) {
    for (std::uint32_t mask : masks)
      if (BitCount(mask) > 8) return "BMP bit fields of more than 8 bits are not supported";
  }
  return std::string();
}

// Qt's BMP reader scales a bit field of n < 8 bits to 8 by shifting it up (a full 5-bit channel,
// 31, reads 248): each such channel is stretched here to the full range, v * 255 / (2^n - 1).
void ScaleBmpBitFields(const std::string& bytes, QImage* image) {
  std::uint32_t masks[4];
  if (!BmpMasks(bytes, masks)) return;
  unsigned char table[4][256];
  bool any = false;
  for (int c = 0; c < 4; ++c) {
    const unsigned n = BitCount(masks[c]);
    for (unsigned d = 0; d < 256; ++d) {
      table[c][d] = static_cast<unsigned char>(
          n == 0 || n >= 8 ? d : ((d >> (8 - n)) * 255 + ((1u << n) - 1) / 2) / ((1u << n) - 1));
    }
    any = any || (n > 0 && n < 8);
  }
  if (!any) return;
  for (int y = 0; y < image->height(); ++y) {
    unsigned char* row = image->scanLine(y);
    for (int x = 0; x < image->width() * 4; ++x) row[x] = table[x % 4][row[x]];
  }
}

// A colour-mapped TGA whose colour map has 15-, 16- or 32-bit entries and starts at index 0, of
// 8-bit indices, uncompressed or run-length: KDE's reader refuses it, stb_image reads it.
bool StbTga(const std::string& bytes) {
  if (bytes.size() < 18) return false;
  const auto at = [&](std::size_t i) -> unsigned { return static_cast<unsigned char>(bytes[i]); };
  const unsigned entry = at(7);
  return at(1) == 1 && (at(2) == 1 || at(2) == 9) && (at(3) | at(4) << 8) == 0 &&
         (entry == 15 || entry == 16 || entry == 32) && at(16) == 8;
}

// The TGA kinds that neither KDE's reader nor stb_image reads right, named; empty for a file
// one of them reads right (both mirror the right-hand origins, which the decoding turns back). A
// header that is no TGA of any kind is also empty.
std::string TgaKindProblem(const std::string& bytes) {
  if (bytes.size() < 18) return std::string();
  const auto at = [&](std::size_t i) -> unsigned { return static_cast<unsigned char>(bytes[i]); };
  const unsigned map_type = at(1), type = at(2);
  const unsigned first = at(3) | at(4) << 8, entry = at(7);
  const unsigned depth = at(16);
  const bool mapped = type == 1 || type == 9;
  const bool known = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  if (!known || map_type > 1 || (mapped && map_type != 1)) return std::string();
  if (!mapped && depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
    return std::string();
  if (map_type == 1 && entry != 15 && entry != 16 && entry != 24 && entry != 32)
    return std::string();
  if (!mapped && map_type == 1)
    return "TGA that holds a colour map it does not use is not supported";
  if (!mapped) return std::string();
  if (depth != 8)
    return "colour-mapped TGA with " + std::to_string(depth) + "-bit indices is not supported";
  if (first != 0) return "colour-mapped TGA whose colour map starts past index 0 is not supported";
  return std::string();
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

// KDE's TGA reader and stb_image's HDR reader take a file whose pixels end early (uncompressed
// TGA; HDR of either form) for a whole image, the missing pixels left black or as the allocation
// left them. Whether such a file holds all its pixels is checked here, on the header the reader
// has already accepted (run-length TGA KDE's reader checks itself), and so is the older HDR
// run-length form, which stb_image reads as flat pixels. Empty when the pixels are all there,
// otherwise the reason.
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
    const std::uint64_t palette = at(1) == 0 ? 0 : (at(5) | at(6) << 8) * ((at(7) + 7) / 8);
    const std::uint64_t pixel = (at(16) + 7) / 8;
    if (type == 9 && StbTga(bytes)) {
      // stb_image reads zeros past the end of run-length data: the packets are followed here.
      // Each starts with a byte whose top bit makes it a run of one pixel, repeated, and whose
      // low 7 bits are the count less one; otherwise that many pixels follow.
      std::uint64_t next = 18 + at(0) + palette;
      for (std::uint64_t done = 0; done < width * height;) {
        if (next >= bytes.size()) return cut;
        const std::uint64_t head = at(next++);
        done += (head & 0x7F) + 1;
        next += (head & 0x80) != 0 ? pixel : ((head & 0x7F) + 1) * pixel;
      }
      return next <= bytes.size() ? std::string() : cut;
    }
    if (type != 1 && type != 2 && type != 3) return std::string();
    return 18 + at(0) + palette + width * height * pixel <= bytes.size() ? std::string() : cut;
  }
  if (format == "hdr") {
    // The pixels follow the resolution line, row by row. A row of the newer run-length form
    // starts with 2, 2 and its width (for widths of 8 to 32767), then holds each of the four
    // channels as packets: a count over 128 repeats the next byte count - 128 times, a count of
    // 1 to 128 is followed by that many bytes. Any other row is flat, 4 bytes a pixel, or of the
    // older run-length form, whose pixel 1, 1, 1, n repeats the one before it (not read).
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
        for (std::uint64_t x = 0; x < width; ++x, next += 4)
          if (at(next) == 1 && at(next + 1) == 1 && at(next + 2) == 1)
            return "HDR of the old run-length form is not supported";
        continue;
      }
      next += 4;
      for (int channel = 0; channel < 4; ++channel)
        for (std::uint64_t x = 0; x < width;) {
          if (next >= bytes.size()) return cut;
          const std::uint64_t count = at(next++);
          if (count == 0) return "damaged HDR data (an empty run)";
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

// One reader of ours: a format Qt decodes itself (PNG, BMP: no installed plugin claims them), a
// plugin file, named exactly, whose handler is made here, or stb_image. Qt would pick among all
// installed plugins that claim a format (two claim "tga"); loading the files by path makes the
// choice ours.
struct Reader {
  const char* format;  // the format name the handler is made for
  const char* plugin;  // the file in Qt's imageformats folder, kStb, or nullptr for Qt's own
};

constexpr char kStb[] = "stb_image";

// In the order they are tried. TGA is KDE's reader: it reads every common kind (Qt's reads only
// uncompressed true colour, and its 16-bit colours come out dark: 5-bit values not scaled up)
// but colour maps of other than 24-bit entries, which stb_image reads (StbTga).
// HDR is stb_image's: KDE's reader decodes a pixel whose exponent lies 32 or more from 128 as if
// the exponent were nearer by a multiple of 32 (160 as 128, so that light of 2^31 reads 0.5).
const Reader kReaders[] = {
    {"png", nullptr},           {"jpeg", "libqjpeg.so"}, {"bmp", nullptr},
    {"gif", "libqgif.so"},      {"tga", "kimg_tga.so"}, {"tga", kStb},
    {"psd", "kimg_psd.so"},     {"hdr", kStb},
};

// A Radiance HDR file as stb_image reads it: the signature line, header lines up to an empty
// one holding "FORMAT=32-bit_rle_rgbe", then "-Y height +X width" (rows top first, pixels left
// to right). Empty when it reads the file's header, else why not; `is_hdr` says whether the file
// is an HDR file at all.
std::string StbHdrProblem(const std::string& bytes, bool* is_hdr) {
  *is_hdr = bytes.rfind("#?RADIANCE\n", 0) == 0 || bytes.rfind("#?RGBE\n", 0) == 0;
  if (!*is_hdr) return "no HDR file";
  const std::size_t end = bytes.find("\n\n");
  if (end == std::string::npos) return "HDR header without a valid image size";
  const std::string head = "\n" + bytes.substr(0, end + 1);
  if (head.find("\nFORMAT=32-bit_rle_rgbe\n") == std::string::npos)
    return "HDR of another pixel format than 32-bit_rle_rgbe is not supported";
  const std::size_t line_end = bytes.find('\n', end + 2);
  const std::string line = bytes.substr(end + 2, line_end == std::string::npos
                                                      ? std::string::npos
                                                      : line_end - end - 2);
  if (line.rfind("-Y ", 0) != 0 || line.find(" +X ") == std::string::npos) {
    if (line.find('X') != std::string::npos && line.find('Y') != std::string::npos)
      return "HDR stored in another order than \"-Y height +X width\" is not supported";
    return "HDR header without a valid image size";
  }
  return std::string();
}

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
  Handler(const Reader& reader, QIODevice* device, const std::string& bytes) {
    if (reader.plugin == kStb && std::strcmp(reader.format, "tga") == 0) {
      int width = 0, height = 0, channels = 0;
      if (!StbTga(bytes)) return;
      stb_bytes_ = &bytes;
      tga_ = true;
      if (stbi_info_from_memory(StbData(), StbSize(), &width, &height, &channels) == 1)
        stb_size_ = QSize(width, height);
      return;
    }
    if (reader.plugin == kStb) {
      bool is_hdr = false;
      std::string problem = StbHdrProblem(bytes, &is_hdr);
      if (!is_hdr) return;
      stb_bytes_ = &bytes;
      stb_problem_ = std::move(problem);
      int width = 0, height = 0, channels = 0;
      if (stb_problem_.empty() &&
          stbi_info_from_memory(StbData(), StbSize(), &width, &height, &channels) == 1)
        stb_size_ = QSize(width, height);
      return;
    }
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
    if (stb_bytes_ != nullptr) return true;
    if (reader_ != nullptr) return reader_->canRead();
    return handler_ != nullptr && handler_->canRead();
  }

  // Why the reader does not read a file it recognised, from its header; empty when it does.
  const std::string& Problem() const { return stb_problem_; }

  // The size from the header, before any pixel is decoded; invalid when the reader can't tell.
  QSize Size() const {
    if (stb_bytes_ != nullptr) return stb_size_;
    if (reader_ != nullptr) return reader_->size();
    if (!handler_->supportsOption(QImageIOHandler::Size)) return QSize();
    return handler_->option(QImageIOHandler::Size).toSize();
  }

  bool Read(QImage* image, std::string* error) {
    if (stb_bytes_ != nullptr) return ReadStb(image, error);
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
  const unsigned char* StbData() const {
    return reinterpret_cast<const unsigned char*>(stb_bytes_->data());
  }
  int StbSize() const { return static_cast<int>(stb_bytes_->size()); }

  // A TGA as 8-bit RGBA, rows top first.
  bool ReadStbTga(QImage* image, std::string* error) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(StbData(), StbSize(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
      const char* why = stbi_failure_reason();
      *error = why != nullptr ? why : "Unable to read image data";
      return false;
    }
    const std::unique_ptr<unsigned char, void (*)(void*)> owned(pixels, stbi_image_free);
    *image = QImage(width, height, QImage::Format_RGBA8888);
    if (image->isNull()) throw std::bad_alloc();
    for (int y = 0; y < height; ++y)
      std::memcpy(image->scanLine(y), pixels + std::size_t(y) * std::size_t(width) * 4,
                  std::size_t(width) * 4);
    return true;
  }

  // Radiance HDR as linear light, clamped to 0..1 and stored in 8 bits without a tone curve.
  bool ReadStb(QImage* image, std::string* error) {
    if (tga_) return ReadStbTga(image, error);
    int width = 0, height = 0, channels = 0;
    float* light = stbi_loadf_from_memory(StbData(), StbSize(), &width, &height, &channels, 4);
    if (light == nullptr) {
      const char* why = stbi_failure_reason();
      *error = why != nullptr ? why : "Unable to read image data";
      return false;
    }
    const std::unique_ptr<float, void (*)(void*)> owned(light, stbi_image_free);
    *image = QImage(width, height, QImage::Format_RGBA8888);
    if (image->isNull()) throw std::bad_alloc();
    for (int y = 0; y < height; ++y) {
      unsigned char* row = image->scanLine(y);
      const float* from = light + std::size_t(y) * std::size_t(width) * 4;
      for (int i = 0; i < width * 4; ++i) {
        const float v = std::clamp(from[i], 0.0f, 1.0f);
        row[i] = static_cast<unsigned char>(std::lround(v * 255.0f));
      }
    }
    return true;
  }

  std::unique_ptr<QImageReader> reader_;
  std::unique_ptr<QImageIOHandler> handler_;
  const std::string* stb_bytes_ = nullptr;  // the file, when stb_image reads it
  bool tga_ = false;                         // stb_image reads it as TGA, else as HDR
  QSize stb_size_;
  std::string stb_problem_;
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
    handler = std::make_unique<Handler>(candidate, &buffer, bytes);
    if (handler->CanRead()) break;
    handler.reset();
  }
  if (handler == nullptr) {
    // A TGA header of a kind KDE's reader does not take is named (TGA has no signature).
    std::string problem = TgaKindProblem(bytes);
    if (problem.empty() && bytes.rfind("BM", 0) == 0) problem = BmpKindProblem(bytes);
    return Fail(reason, problem.empty() ? "not a recognised image format" : problem);
  }
  if (!handler->Problem().empty()) return Fail(reason, handler->Problem());
  // The kinds of a format that its reader refuses or decodes wrongly, named before anything else.
  {
    std::string problem = format == "bmp"   ? BmpKindProblem(bytes)
                          : format == "tga" ? TgaKindProblem(bytes)
                                            : std::string();
    if (!problem.empty()) return Fail(reason, std::move(problem));
  }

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
    if (format == "bmp") ScaleBmpBitFields(bytes, &image);
    // KDE's TGA reader stores every row left to right, whichever side the file starts it from.
    if (format == "tga" && (static_cast<unsigned char>(bytes[17]) & 0x10) != 0)
      image = image.mirrored(true, false);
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
