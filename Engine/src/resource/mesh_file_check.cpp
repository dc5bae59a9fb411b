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
// of its own claims the name, by a content that begins with "ply" or "PLY".
bool ReadAsPly(const std::string& path, const std::string& bytes) {
  if (bytes.compare(0, 3, "ply") != 0 && bytes.compare(0, 3, "PLY") != 0) return false;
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

// What the header says: where it ends (the offset just past its "end_header" line; npos when
// it has none), whether the data are text, and how many element lines they hold then.
struct Header {
  std::size_t end = std::string::npos;
  bool ascii = false;
  bool counted = true;  // every element's count could be read
  std::uint64_t lines = 0;
};

Header ReadHeader(const std::string& bytes) {
  Header header;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t stop = at;
    while (stop < bytes.size() && !LineBreak(bytes[stop])) ++stop;
    const std::string line = bytes.substr(at, stop - at);
    std::size_t word = 0;
    while (word < line.size() && Blank(line[word])) ++word;
    if (line.compare(word, kHeaderEndLength, kHeaderEnd) == 0 &&
        EndsWord(line, word + kHeaderEndLength)) {
      // The data begin after this line's one line break.
      if (stop < bytes.size() && bytes[stop] == '\r') ++stop;
      if (stop < bytes.size() && bytes[stop] == '\n') ++stop;
      header.end = stop;
      return header;
    }
    const HeaderLine words = Words(line);
    if (words.first == "format") header.ascii = words.second == "ascii";
    if (words.first == "element") {
      std::uint64_t count = 0;
      if (!Count(words.third, &count)) {
        header.counted = false;
      } else {
        header.lines =
            std::min(header.lines + count, std::numeric_limits<std::uint64_t>::max() / 2);
      }
    }
    at = stop;
    if (at < bytes.size() && bytes[at] == '\r') ++at;
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return header;
}

// Reads up to `size` more bytes of the file into `out`; false at its end.
bool ReadMore(const SafeFile::File& file, const std::string& path, std::size_t size,
              std::string* out) {
  const std::size_t before = out->size();
  out->resize(before + size);
  std::size_t length = before;
  while (length < out->size()) {
    const ssize_t count = ::read(file.fd(), &(*out)[length], out->size() - length);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw SafeFile::Error(
          "Error occurred while reading file \"" + path + "\": " + std::strerror(errno),
          std::strerror(errno));
    }
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  out->resize(length);
  return length == before + size;
}

// The line-break characters of the text: however its breaks are read, it holds at most one line
// more than these.
std::uint64_t LineBreaks(const char* data, std::size_t size) {
  std::uint64_t breaks = 0;
  for (std::size_t i = 0; i < size; ++i) breaks += LineBreak(data[i]) ? 1 : 0;
  return breaks;
}

}  // namespace

std::string CutShort(const std::string& path) {
  const SafeFile::File file = SafeFile::Open(path, SafeFile::Kind::Mesh);
  std::string bytes;
  bool more = ReadMore(file, path, kMaxPlyHeader, &bytes);
  if (!ReadAsPly(path, bytes)) return std::string();
  // The reader goes on looking for the header's end past the end of the file, for ever.
  const Header header = ReadHeader(bytes);
  if (header.end == std::string::npos)
    return "the PLY header does not end (no \"end_header\" line) within the first 64 KiB";
  // Text data: the reader takes one element from each line and goes on reading past the end of
  // the file, for as long as the counts say, when the lines run out first.
  if (!header.ascii || !header.counted) return std::string();
  std::uint64_t lines = 1 + LineBreaks(bytes.data() + header.end, bytes.size() - header.end);
  while (lines < header.lines && more) {
    std::string chunk;
    more = ReadMore(file, path, std::size_t{1} << 20, &chunk);
    lines += LineBreaks(chunk.data(), chunk.size());
  }
  if (lines >= header.lines) return std::string();
  return "the file ends before the " + std::to_string(header.lines) +
         " element lines that its PLY header announces";
}

}  // namespace MeshFileCheck
