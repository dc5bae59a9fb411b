#pragma once

#include <cstdint>
#include <string>

// The decimal text of `number`, padded on the left with '0' to at least `digits` characters
// (after the sign of a negative number). Of a longer text only the last `digits` characters
// remain: 123456 with 5 digits is "23456". Movie frame names do not use it, see MovieFrameStem.
std::string ZeroPadNumber(int number, int digits);

// The file of one movie frame without its suffix: base + "_" + the frame number zero-filled to 5
// digits. Frames from 100000 on get as many digits as they need.
std::string MovieFrameStem(const std::string& base, uint64_t frame);

// The file of one movie frame: its stem + ".png".
std::string MovieFrameName(const std::string& base, uint64_t frame);
