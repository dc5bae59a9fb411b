#include "resource/mesh_file_check.h"

#include "safe_file.h"

#include <assimp/cimport.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace MeshFileCheck {
namespace {

constexpr char kHeaderEnd[] = "end_header";
constexpr std::size_t kHeaderEndLength = sizeof kHeaderEnd - 1;

bool LineBreak(char c) { return c == '\n' || c == '\r'; }
bool Blank(char c) { return c == ' ' || c == '\t'; }
// What may follow a header keyword for the reader to take it: a blank, a form feed or a NUL,
// a line break, or the end of the text.
bool EndsWord(const std::string& text, std::size_t at) {
  return at == text.size() || Blank(text[at]) || LineBreak(text[at]) || text[at] == '\f' ||
         text[at] == '\0';
}

// The library reads a file as PLY by its name when the name ends in ".ply" and, when no reader
// of its own claims the name, by a content that begins with "ply" in any case.
bool ReadAsPly(const std::string& path, const std::string& start) {
  if (start.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(start[i])) != "ply"[i]) return false;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".ply" || aiIsExtensionSupported(extension.c_str()) == AI_FALSE;
}

// One line of the header, split into its blank-separated words.
struct HeaderLine {
  std::string first;
  std::string second;
  std::string third;
};

HeaderLine Words(const std::string& line) {
  HeaderLine words;
  std::string* slots[] = {&words.first, &words.second, &words.third};
  std::size_t at = 0;
  for (std::string* slot : slots) {
    while (at < line.size() && Blank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !Blank(line[at])) ++at;
    *slot = line.substr(start, at - start);
  }
  return words;
}

// An element count as the reader takes it: the decimal digits the word begins with (none: 0);
// false for a count past 32 bits, which is left to the library.
bool Count(const std::string& word, std::uint64_t* count) {
  *count = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') break;
    *count = *count * 10 + static_cast<std::uint64_t>(c - '0');
    if (*count > std::numeric_limits<std::uint32_t>::max()) return false;
  }
  return true;
}

// Reads the file in pieces, no further than the mesh-file cap: the header may be as long as the
// file, so it is looked at line by line and never held whole.
class Reader {
 public:
  Reader(const SafeFile::File& file, const std::string& path) : file_(file), path_(path) {}

  // The next byte, or -1 at the end of the file.
  int Next() {
    if (at_ == piece_.size() && !Fill()) return -1;
    return static_cast<unsigned char>(piece_[at_++]);
  }
  int Peek() {
    if (at_ == piece_.size() && !Fill()) return -1;
    return static_cast<unsigned char>(piece_[at_]);
  }
  // The file's first bytes, up to `size` of them, before anything is taken.
  std::string Start(std::size_t size) {
    Peek();
    return piece_.substr(0, size);
  }

  // The line-break characters in the rest of the file, counted until there are `enough`.
  std::uint64_t LineBreaks(std::uint64_t enough) {
    std::uint64_t breaks = 0;
    do {
      for (; at_ < piece_.size() && breaks < enough; ++at_) breaks += LineBreak(piece_[at_]) ? 1 : 0;
    } while (breaks < enough && Fill());
    return breaks;
  }

 private:
  // Reads the next piece; false at the end of the file.
  bool Fill() {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    piece_.resize(kPiece);
    at_ = 0;
    std::size_t length = 0;
    while (length < kPiece) {
      const ssize_t count = ::read(file_.fd(), &piece_[length], kPiece - length);
      if (count < 0) {
        if (errno == EINTR) continue;
        throw SafeFile::Error(
            "Error occurred while reading file \"" + path_ + "\": " + std::strerror(errno),
            std::strerror(errno));
      }
      if (count == 0) break;
      length += static_cast<std::size_t>(count);
    }
    piece_.resize(length);
    total_ += length;
    // The file grew past the cap after it was opened.
    if (total_ > SafeFile::kMaxMeshSize) {
      const std::string reason = "larger than " + std::to_string(SafeFile::kMaxMeshSize) + " bytes";
      throw SafeFile::Error("File \"" + path_ + "\" is " + reason, reason);
    }
    return length > 0;
  }

  const SafeFile::File& file_;
  const std::string& path_;
  std::string piece_;
  std::size_t at_ = 0;
  std::size_t total_ = 0;
};

// The header keeps this much of each line (after its leading blanks): far more than the words it
// looks at. A longer line is only cut; an element count cut with it is left to the library.
constexpr std::size_t kKeptLine = 4096;

// The next line, without its leading blanks and with at most kKeptLine characters of the rest;
// `whole` says whether that is all of it. False at the end of the file. A line ends at a line
// feed, a carriage return, or a carriage return and a line feed.
bool ReadLine(Reader& in, std::string* line, bool* whole) {
  line->clear();
  *whole = true;
  int c = in.Next();
  if (c < 0) return false;
  while (c >= 0 && Blank(static_cast<char>(c))) c = in.Next();
  while (c >= 0 && !LineBreak(static_cast<char>(c))) {
    if (line->size() < kKeptLine)
      line->push_back(static_cast<char>(c));
    else
      *whole = false;
    c = in.Next();
  }
  if (c == '\r' && in.Peek() == '\n') in.Next();
  return true;
}

// What the header says: whether it ends (with its "end_header" line; the reader then stands just
// past that line), whether the data are text, and how many element lines they hold then.
struct Header {
  bool ended = false;
  bool ascii = false;
  bool counted = true;  // every element's count could be read
  std::uint64_t lines = 0;
};

Header ReadHeader(Reader& in) {
  Header header;
  std::string line;
  bool whole = true;
  while (ReadLine(in, &line, &whole)) {
    if (line.compare(0, kHeaderEndLength, kHeaderEnd) == 0 && EndsWord(line, kHeaderEndLength)) {
      header.ended = true;
      return header;
    }
    const HeaderLine words = Words(line);
    if (words.first == "format") header.ascii = words.second == "ascii";
    if (words.first == "element") {
      std::uint64_t count = 0;
      // The count of a line that was cut may have lost digits.
      if (!whole || !Count(words.third, &count)) {
        header.counted = false;
      } else {
        header.lines =
            std::min(header.lines + count, std::numeric_limits<std::uint64_t>::max() / 2);
      }
    }
  }
  return header;
}

}  // namespace

std::string CutShort(const std::string& path) {
  const SafeFile::File file = SafeFile::Open(path, SafeFile::Kind::Mesh);
  Reader in(file, path);
  if (!ReadAsPly(path, in.Start(3))) return std::string();
  // The reader goes on looking for the header's end past the end of the file, for ever.
  const Header header = ReadHeader(in);
  if (!header.ended)
    return "the PLY header does not end: the file ends without an \"end_header\" line";
  // Text data: the reader takes one element from each line and goes on reading past the end of
  // the file, for as long as the counts say, when the lines run out first.
  if (!header.ascii || !header.counted) return std::string();
  const std::uint64_t lines = 1 + in.LineBreaks(header.lines);
  if (lines >= header.lines) return std::string();
  return "the file ends before the " + std::to_string(header.lines) +
         " element lines that its PLY header announces";
}

}  // namespace MeshFileCheck
