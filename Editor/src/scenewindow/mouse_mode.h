#pragma once

#include <cstdint>

// What a left drag on an object does in a viewport; the values are the main window's mode
// numbers.
enum class MouseMode : int32_t {
  Select = 0,
  Translate = 1,
  Rotate = 2,
  Scale = 3,
};
