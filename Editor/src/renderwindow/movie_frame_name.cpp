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

std::string ZeroPadNumber(int number, int digits) { return Pad(number, digits); }

std::string MovieFrameStem(const std::string& base, uint64_t frame) {
  return base + "_" + Pad(frame, kFrameDigits);
}

std::string MovieFrameName(const std::string& base, uint64_t frame) {
  return MovieFrameStem(base, frame) + ".png";
}
