#include "resource/mesh_import_reason.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

namespace MeshImportReason {
namespace {

// 1234567 -> "1,234,567".
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// As the library prints a byte of the file in its texts: printable ASCII as it is.
bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7f; }
bool Blank(unsigned char c) { return c == ' ' || c == '\t'; }
bool LineBreak(unsigned char c) { return c == '\n' || c == '\r'; }

unsigned char At(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// A byte-order mark, or two ASCII characters in 16-bit units of either order.
bool Utf16(const std::string& bytes) {
  if (bytes.size() < 2) return false;
  const unsigned char a = At(bytes, 0), b = At(bytes, 1);
  if ((a == 0xff && b == 0xfe) || (a == 0xfe && b == 0xff)) return true;
  if (bytes.size() < 4) return false;
  const unsigned char c = At(bytes, 2), d = At(bytes, 3);
  const auto text = [](unsigned char x) { return Printable(x) || Blank(x) || LineBreak(x); };
  return (text(a) && b == 0 && text(c) && d == 0) || (a == 0 && text(b) && c == 0 && text(d));
}

// The line (from 1) that holds the byte at `at`.
std::uint64_t LineOf(const std::string& bytes, std::size_t at) {
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < at && i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      ++line;
  }
  return line;
}

// Whether the file holds `shown` at `at`, as the library shows bytes: every byte it cannot print
// as a '?'.
bool ShownAt(const std::string& bytes, std::size_t at, const std::string& shown) {
  if (at + shown.size() > bytes.size()) return false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned char c = At(bytes, at + i);
    if (Printable(c) ? c != At(shown, i) : (c == 0 || shown[i] != '?')) return false;
  }
  return true;
}

constexpr std::size_t npos = std::string::npos;

// Whether `word` reads as the start of a number to the library: a sign, then a digit or a point
// and a digit, or "inf" or "nan".
bool NumberStart(const std::string& word) {
  std::size_t at = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
  if (at < word.size() && word[at] >= '0' && word[at] <= '9') return true;
  if (at + 1 < word.size() && word[at] == '.' && word[at + 1] >= '0' && word[at + 1] <= '9')
    return true;
  std::string rest = word.substr(at, 3);
  for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return rest == "inf" || rest == "nan";
}

// The word before the one at `at` on its line; empty when it is the line's first.
std::string WordBefore(const std::string& bytes, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && Blank(At(bytes, end - 1))) --end;
  std::size_t start = end;
  while (start > 0 && !Blank(At(bytes, start - 1)) && !LineBreak(At(bytes, start - 1))) --start;
  return bytes.substr(start, end - start);
}

// Where a number is due in the text formats: after a number, or after the words that lead the
// numbers of a vertex, a normal or a texture coordinate (OBJ's "v", "vn", "vt", "vp"; STL's
// "vertex" and "normal").
bool NumberPlace(const std::string& bytes, std::size_t at) {
  const std::string before = WordBefore(bytes, at);
  return NumberStart(before) || before == "v" || before == "vn" || before == "vt" ||
         before == "vp" || before == "vertex" || before == "normal";
}

// Where in the file the library's parse of a number failed, from the text it showed: the rest of
// its buffer (the file up to its end or a NUL; readers that take the file whole), or else the
// rest of a line or one word (readers that copy out each line or word first): the first such
// place where a number is due, or the first of all. npos when the file does not show it.
std::size_t WhereShown(const std::string& bytes, const std::string& shown) {
  for (std::size_t end = 0; end <= bytes.size(); ++end) {
    if (end < bytes.size() && bytes[end] != '\0') continue;
    if (end >= shown.size() && ShownAt(bytes, end - shown.size(), shown))
      return end - shown.size();
  }
  if (shown.empty()) return npos;
  std::size_t first = npos;
  for (std::size_t at = 0; at + shown.size() <= bytes.size(); ++at) {
    if (at > 0 && !Blank(At(bytes, at - 1)) && !LineBreak(At(bytes, at - 1))) continue;
    const std::size_t end = at + shown.size();
    if (end < bytes.size() && !Blank(At(bytes, end)) && !LineBreak(At(bytes, end)) &&
        !LineBreak(At(bytes, end - 1)) && bytes[end] != '\0')
      continue;
    if (!ShownAt(bytes, at, shown)) continue;
    if (NumberPlace(bytes, at)) return at;
    if (first == npos) first = at;
  }
  return first;
}

// The word at the start of `text`: up to a blank or a character that is not printable ('?' in
// what the library shows), at most 40 characters.
std::string FirstWord(const std::string& text, bool shown) {
  std::size_t length = 0;
  while (length < text.size() && length < 40) {
    const unsigned char c = At(text, length);
    if (!Printable(c) || Blank(c) || (shown && c == '?')) break;
    ++length;
  }
  return text.substr(0, length);
}

std::string NumberReason(const std::string& shown, const std::string& bytes) {
  const std::size_t at = WhereShown(bytes, shown);
  if (at == npos) {
    const std::string word = FirstWord(shown, true);
    return word.empty() ? "a number is missing"
                        : "a number does not parse: \"" + word + "\" is no number";
  }
  if (at == bytes.size()) {
    return "the file ends where a number is due" +
           (bytes.empty() ? std::string()
                          : " (line " + Grouped(LineOf(bytes, bytes.size() - 1)) + ")");
  }
  const std::string line = "line " + Grouped(LineOf(bytes, at));
  const std::string word = FirstWord(bytes.substr(at, 41), false);
  if (word.empty()) return "a number is missing on " + line;
  return "a number does not parse on " + line + ": \"" + word + "\" is no number";
}

std::string StlReason(const std::string& bytes) {
  const std::string head = "it is neither STL text (which begins with \"solid\") nor a binary STL";
  if (bytes.size() < 84)
    return head + " (at least 84 bytes; the file has " + Grouped(bytes.size()) + ")";
  std::uint64_t count = 0;
  for (int i = 3; i >= 0; --i) count = count * 256 + At(bytes, 80 + static_cast<std::size_t>(i));
  return head + " of the size its triangle count gives (" + Grouped(count) + " triangles: " +
         Grouped(84 + 50 * count) + " bytes; the file has " + Grouped(bytes.size()) + ")";
}

}  // namespace

std::string FromLibrary(const std::string& text, const std::string& bytes) {
  if (Utf16(bytes)) return "the file is UTF-16 text; mesh files are read as ASCII or UTF-8 only";
  if (StartsWith(text, "Validation failed: Mesh ") && EndsWith(text, " contains no faces"))
    return "the file holds no triangle mesh, only points or lines";
  if (StartsWith(text, "Validation failed: aiScene::mNumMeshes is 0"))
    return "the file holds no mesh";
  if (StartsWith(text, "Failed to determine STL storage representation")) return StlReason(bytes);
  const std::string parse = "Cannot parse string \"";
  const std::size_t open = text.find(parse);
  const std::size_t close = text.rfind("\" as a real number");
  if (open != npos && close != npos && close >= open + parse.size())
    return NumberReason(text.substr(open + parse.size(), close - open - parse.size()), bytes);
  return text;
}

}  // namespace MeshImportReason
