#include "log_text.h"

#include <cstddef>
#include <cstdint>

namespace {

const char kHex[] = "0123456789abcdef";

bool PlainAscii(unsigned char c) { return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t'; }

// The length of the well-formed UTF-8 sequence that starts at `at` and its code point, or 0 when
// the bytes there are not one (a stray continuation byte, an overlong form, a surrogate, a value
// past U+10FFFF or a sequence cut short).
std::size_t DecodeUtf8(const std::string& text, std::size_t at, uint32_t* code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  uint32_t value = 0;
  unsigned char low = 0x80;  // the range the second byte must lie in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  *code_point = value;
  return length;
}

bool ShownAsCodePoint(uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void AppendByte(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

void AppendCodePoint(std::string& out, uint32_t c) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

// Whether the text needs no change; most log lines are plain ASCII and are passed on as they
// are.
bool NothingToEscape(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (PlainAscii(c)) {
      ++i;
      continue;
    }
    uint32_t code_point = 0;
    const std::size_t length = c >= 0x80 ? DecodeUtf8(text, i, &code_point) : 0;
    if (length == 0 || ShownAsCodePoint(code_point)) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string EscapeLogText(std::string text) {
  if (NothingToEscape(text)) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (PlainAscii(c)) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    uint32_t code_point = 0;
    const std::size_t length = c >= 0x80 ? DecodeUtf8(text, i, &code_point) : 0;
    if (length == 0) {
      AppendByte(out, c);
      ++i;
    } else if (ShownAsCodePoint(code_point)) {
      AppendCodePoint(out, code_point);
      i += length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
