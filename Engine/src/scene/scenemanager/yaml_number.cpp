#include "scene/scenemanager/yaml_number.h"

#include "scene/scenemanager/scene_emitter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace YamlNumber {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// '-'? digits ('.' digits)? or '-'? digits? '.' digits, with one digit at least before the
// exponent; then ([eE] [+-]? digits)?.
bool IsPlainReal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == n;
}

// '-'? ("0" | [1-9] digits*)
bool IsPlainInteger(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  if (i == n) return false;
  if (text[i] == '0') return i + 1 == n;
  while (i < n && IsDigit(text[i])) ++i;
  return i == n;
}

template <typename T>
bool Convert(std::string_view text, T& value) {
  T parsed{};
  const char* const end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, parsed);
  // Out of range (overflow, or an underflow to zero) is the library's to judge.
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

}  // namespace

bool ParsePlain(std::string_view text, float& value) {
  return IsPlainReal(text) && Convert(text, value);
}

bool ParsePlain(std::string_view text, double& value) {
  return IsPlainReal(text) && Convert(text, value);
}

bool ParsePlain(std::string_view text, int& value) {
  return IsPlainInteger(text) && Convert(text, value);
}

bool ParsePlain(std::string_view text, long long& value) {
  return IsPlainInteger(text) && Convert(text, value);
}

namespace {

// Room for the longest text of a double: a sign, 17 digits, a point, "e-308", with some to spare.
constexpr std::size_t kTextSize = 48;

template <typename T>
bool ReadsBackAs(const char* begin, const char* end, T value) {
  T back{};
  const std::from_chars_result result = std::from_chars(begin, end, back);
  return result.ec == std::errc() && result.ptr == end && back == value;
}

// The shortest text that reads back as `value`, laid out as %g lays out that many digits.
template <typename T>
std::string Shortest(T value) {
  char scientific[kTextSize];
  const std::to_chars_result written =
      std::to_chars(scientific, scientific + kTextSize, value, std::chars_format::scientific);
  // "-d.ddde-XX": the sign, the digits without the point, and the decimal exponent.
  const char* p = scientific;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[kTextSize];
  std::size_t count = 0;
  for (; p < written.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  // The text is not terminated: the exponent is read up to its end.
  int exponent = 0;
  const bool below_one = p + 1 < written.ptr && p[1] == '-';
  for (const char* e = p + 2; e < written.ptr; ++e) exponent = exponent * 10 + (*e - '0');
  if (below_one) exponent = -exponent;

  std::string text;
  text.reserve(count + 8);
  if (negative) text += '-';
  const int precision = static_cast<int>(count);
  if (exponent < -4 || exponent >= precision) {
    text += digits[0];
    if (count > 1) {
      text += '.';
      text.append(digits + 1, count - 1);
    }
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    if (exponent < 10) text += '0';
    text += std::to_string(exponent);
  } else if (exponent >= 0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    text.append(digits, whole);
    if (count > whole) {
      text += '.';
      text.append(digits + whole, count - whole);
    }
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text.append(digits, count);
  }
  return text;
}

template <typename T>
std::string FormatReal(T value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
  char text[kTextSize];
  const std::to_chars_result five =
      std::to_chars(text, text + kTextSize, value, std::chars_format::general, 5);
  if (ReadsBackAs(text, five.ptr, value)) return std::string(text, five.ptr);
  return Shortest(value);
}

// The digits of a plain decimal from its first non-zero one to its last non-zero one.
std::size_t SignificantDigits(std::string_view text) {
  const std::size_t end = std::min(text.find_first_of("eE"), text.size());
  std::size_t first = std::string_view::npos;
  std::size_t last = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsDigit(text[i])) continue;
    ++count;
    if (text[i] == '0') continue;
    if (first == std::string_view::npos) first = count;
    last = count;
  }
  return first == std::string_view::npos ? 1 : last - first + 1;
}

}  // namespace

std::string Format(float value) { return FormatReal(value); }

std::string Format(double value) { return FormatReal(value); }

void Write(SceneEmitter& emitter, float value) { emitter << Format(value); }

void Write(SceneEmitter& emitter, double value) { emitter << Format(value); }

void WriteReal(SceneEmitter& emitter, double value) {
  const float single = static_cast<float>(value);
  if (static_cast<double>(single) == value || !std::isfinite(value)) {
    emitter << Format(single);
  } else {
    emitter << Format(value);
  }
}

bool ParsePlainReal(std::string_view text, double& value) {
  double as_double = 0.0;
  if (!ParsePlain(text, as_double)) return false;
  float as_float = 0.0f;
  if (ParsePlain(text, as_float) && (SignificantDigits(text) <= 5 || Format(as_float) == text)) {
    value = static_cast<double>(as_float);
  } else {
    value = as_double;
  }
  return true;
}

}  // namespace YamlNumber
