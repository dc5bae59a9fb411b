#include "scene/components/profile_file.h"

#include "file_io_exception.h"
#include "safe_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the number at the start of `text` as strtof does in the C locale: leading white space is
// skipped, an optional sign, then the longest decimal or "0x" hexadecimal number; whatever
// follows is ignored. False when there is no number, when it lies beyond the float range or when
// it is not finite. A number too small for a float reads as the nearest float (0 or subnormal).
bool ParseFloat(std::string_view text, float* value) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // from_chars takes a '-' of its own; a second sign is not a number.
  if (p == end || *p == '+' || *p == '-') return false;
  std::chars_format format = std::chars_format::general;
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char c = p[2];
    const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                           (c >= 'A' && c <= 'F') || c == '.';
    if (hex_digit) {
      p += 2;
      format = std::chars_format::hex;
    }
  }
  float parsed = 0.0f;
  auto result = std::from_chars(p, end, parsed, format);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow fails; underflow rounds. A double tells them apart for any sane exponent.
    double wide = 0.0;
    auto wide_result = std::from_chars(p, end, wide, format);
    if (wide_result.ec != std::errc() || std::fabs(wide) > std::numeric_limits<float>::max())
      return false;
    parsed = static_cast<float>(wide);
  } else if (result.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(parsed)) return false;
  *value = negative ? -parsed : parsed;
  return true;
}

bool ParsePoint(std::string_view line, glm::vec2* point) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    if (!ParseFloat(line, &point->x)) return false;
    point->y = point->x;
    return true;
  }
  return ParseFloat(line.substr(0, space), &point->x) &&
         ParseFloat(line.substr(space + 1), &point->y);
}

}  // namespace

std::vector<std::vector<glm::vec2>> ProfileFile::Read(const std::string& path) {
  const std::string text = SafeFile::Read(path, SafeFile::Kind::Profile);
  try {
    return Parse(text, path);
  } catch (const std::bad_alloc&) {
    throw FileIOException("Error occurred while reading file " + Quoted(path) + ": " +
                          std::strerror(ENOMEM));
  }
}

std::vector<std::vector<glm::vec2>> ProfileFile::Parse(const std::string& text,
                                                       const std::string& path) {
  std::vector<std::vector<glm::vec2>> polylines(1);
  const std::string_view all(text);
  std::size_t start = 0;
  std::size_t line_number = 0;
  while (start < all.size()) {
    std::size_t stop = all.find('\n', start);
    if (stop == std::string_view::npos) stop = all.size();
    const std::string_view line = all.substr(start, stop - start);
    start = stop + 1;
    ++line_number;

    if (line == "-") {
      polylines.emplace_back();
      continue;
    }
    glm::vec2 point(0.0f);
    if (!ParsePoint(line, &point)) {
      throw FileIOException("Invalid point on line " + std::to_string(line_number) +
                            " of file " + Quoted(path) +
                            ": expected two finite numbers separated by a blank");
    }
    std::vector<glm::vec2>& polyline = polylines.back();
    if (polyline.size() >= kMaxPointsPerPolyline) {
      throw FileIOException("Too many points on line " + std::to_string(line_number) +
                            " of file " + Quoted(path) + ": a polyline holds at most " +
                            std::to_string(kMaxPointsPerPolyline) + " points");
    }
    polyline.push_back(point);
  }
  return polylines;
}
