#include "scene/scenemanager/yaml_number.h"

#include <charconv>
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

}  // namespace YamlNumber
