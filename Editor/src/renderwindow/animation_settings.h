#pragma once

#include <cstdint>
#include <string>

// What a movie-frame export renders: the frame rate, the animation length and the path prefix of
// the written images.
struct AnimationSettings {
  uint32_t fps = 0;     // frames per second
  uint32_t length = 0;  // whole seconds
  // UTF-8 path prefix, used unchanged: frame i is written to base_path + "_" + the padded number
  // + ".png".
  std::string base_path;
};
