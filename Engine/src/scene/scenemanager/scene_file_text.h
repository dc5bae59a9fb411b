#pragma once

#include <string>

// The text of a scene file as the YAML parser reads it, from the file's bytes: UTF-8 without a
// zero byte. A text in UTF-16 or UTF-32, told by its byte-order mark or by the zero bytes around
// its first character as YAML tells them, is turned into UTF-8 first (its byte-order mark
// dropped). Throws std::runtime_error "<path> is not a scene file: it is not text ..." for bytes
// that hold a zero in any other pattern (an image, an icon or any other binary file), and names
// the line of the first byte that is not of its encoding for one that is no UTF-8 (or UTF-16,
// UTF-32) text at all.
std::string SceneFileText(std::string bytes, const std::string& path);
