/*
 * Builds the zero-filled number texts of movie frame files. Pad fills a number with '0' to a
 * minimum width. ZeroPadNumber also cuts the result to its last digits. MovieFrameStem and
 * MovieFrameName add the base path and the suffix.
 */
#include "renderwindow/movie_frame_name.h"

#include <iomanip>
#include <ios>
#include <sstream>

namespace {

constexpr int kFrameDigits = 5;

template <typename Number>
std::string Pad(Number number, int digits) {
  std::ostringstream text;
  // `internal` puts the fill between a minus sign and the digits.
  text << std::setfill('0') << std::internal << std::setw(digits) << number;
  return text.str();
}

}  // namespace

std::string ZeroPadNumber(int number, int digits) {
  std::string text = Pad(number, digits);
  // A negative digit count keeps nothing, so ZeroPadNumber(7, -1) returns an empty text.
  const size_t keep = digits > 0 ? static_cast<size_t>(digits) : 0;
  if (text.size() > keep) text.erase(0, text.size() - keep);
  return text;
}

std::string MovieFrameStem(const std::string& base, uint64_t frame) {
  return base + "_" + Pad(frame, kFrameDigits);
}

std::string MovieFrameName(const std::string& base, uint64_t frame) {
  return MovieFrameStem(base, frame) + ".png";
}
