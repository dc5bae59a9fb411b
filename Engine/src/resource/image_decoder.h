#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// Decodes an image file's bytes into 8-bit RGBA with Qt's image readers (libpng, libjpeg-turbo,
// Qt's own BMP and GIF readers), KDE's image plugins (TGA of the common kinds: true colour, grey,
// colour-mapped; uncompressed or run-length; PSD, the flattened composite) and stb_image
// (Radiance HDR, and TGA with colour maps of 15-, 16- or 32-bit entries). The plugin readers are
// loaded from their files by name, so no other installed plugin (Qt's own TGA reader among them)
// can take a format over; other formats are refused.
//
// The kinds of BMP and TGA that these readers refuse or decode to wrong pixels are refused with
// their kind named (BMP with a 56-byte header, bit fields of more than 8 bits, OS/2 bitmaps with
// a short palette; TGA whose colour map starts past index 0, ...). Where a reader gets a kind's
// structure right and only its scale or orientation wrong, the decoded image is put right: BMP
// bit fields of under 8 bits are stretched to the full range, and TGA stored from the right is
// turned back.
//
// Radiance HDR holds linear light beyond 1.0: it is stored in 8 bits without a tone curve,
// clamped (0.5 is 128, 1.0 and above white).
//
// The reader that will decode the file is the one that recognises it: the format is recognised
// from the content exactly as the decoding recognises it, and the size from the header (the
// reader's own, or for TGA and PSD, whose readers don't report one, the header read here) over
// the limits refuses the file before any pixel is decoded. The decoded image must have the size
// its header declared.
namespace ImageDecoder {

struct Limits {
  std::uint32_t max_side = 16384;                       // the largest texture side of the GL
  std::uint64_t max_pixels = std::uint64_t{8192} * 8192;  // width * height
};

// An image as the engine keeps it: rows top first, 4 bytes R, G, B, A per pixel, rows back to
// back (an RGBA8888 QImage, whose rows of 4-byte pixels have no padding).
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  QImage pixels;
  // Why the picture is incomplete, for a JPEG or GIF whose data ends early (the decoder fills the
  // rest of it, grey or black): "its JPEG data ends before the end of the picture", ...; empty
  // for a whole picture.
  std::string incomplete;

  const unsigned char* Rgba() const { return pixels.constBits(); }
  std::size_t RgbaSize() const { return std::size_t{width} * height * 4; }
};

// The format names accepted, as Qt names them ("png", "jpeg", "bmp", "gif", "tga", "psd", "hdr").
const std::vector<std::string>& Formats();

// True with the image, or false with the reason for the failure ("not a recognised image
// format", "16385 x 1 pixels exceed the largest texture side of 16384", ...). Safe to call from
// any thread. A BMP stored top row first (a negative height) decodes the right way up; a
// negative width is refused.
bool Decode(const std::string& bytes, const Limits& limits, Image* out, std::string* reason);

// The warning for an image that decoded from incomplete data (Image::incomplete), naming its file.
std::string IncompleteMessage(const std::string& path, const std::string& incomplete);

}  // namespace ImageDecoder
