#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "safe_file.h"

// Reads the "*.apts" profile files of a surface of revolution: one polyline of (distance from
// the axis, height) points per quality level.
//
// Format: lines separated by '\n' (the last needs none). A line that is exactly "-" starts the
// next polyline; every other line is a point "x y" (the text before the first space is x, the
// text after it y; a line without a space gives x = y = its number). Numbers are read as the C
// library reads a float, independently of the process locale; a text without a number, a number
// beyond the float range and the words "inf" and "nan" are errors, so every point read is
// finite. The result always holds at least one polyline (possibly empty).
class ProfileFile {
 public:
  // Larger files are refused before anything is parsed.
  static constexpr std::size_t kMaxFileSize = SafeFile::kMaxProfileSize;
  // A polyline with more points is refused: the lathed mesh grows with the square of it.
  static constexpr std::size_t kMaxPointsPerPolyline = 1024;

  // Reads a regular file. Throws FileIOException with the text to log: "Cannot open file
  // \"path\": reason" when it cannot be opened or is not a regular file, "Error occurred while
  // reading file \"path\": reason" on a read error or when memory runs out, and texts naming the
  // file and the line for an oversized file, an invalid point line or a polyline above the cap.
  static std::vector<std::vector<glm::vec2>> Read(const std::string& path);

  // Parses the text of a profile file; `path` only names the file in error texts.
  static std::vector<std::vector<glm::vec2>> Parse(const std::string& text,
                                                   const std::string& path);
};
