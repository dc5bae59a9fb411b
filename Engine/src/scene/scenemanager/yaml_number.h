#pragma once

#include <string_view>

#include <yaml-cpp/yaml.h>

#include "scene/scenemanager/yaml_node.h"

// Numbers of scene-file scalars, read as YAML::Node::as<T>() reads them, without the string
// stream that the library builds for every conversion.
//
// The library's conversion accepts more than plain decimals (a leading '+', trailing
// whitespace, octal and hexadecimal integers, ".inf" and ".nan"); every scalar that is not a
// plain decimal is left to it, so that what is accepted, what is refused, the value and the
// error thrown all stay the library's own. A plain decimal is a '-' at most, then for the reals
// digits with one '.' at most and an exponent ('e' or 'E', a sign at most, digits), for the
// integers "0" or digits that do not start with '0' (a leading zero makes the library read
// octal). Values are correctly rounded either way, so the two paths give the same bits.
namespace YamlNumber {

// The value of a plain decimal `text`; false, with `value` untouched, for any other text and for
// one out of the type's range (those are left to the library).
bool ParsePlain(std::string_view text, float& value);
bool ParsePlain(std::string_view text, double& value);
bool ParsePlain(std::string_view text, int& value);
bool ParsePlain(std::string_view text, long long& value);

// node.as<T>(): the same value, or the same exception.
template <typename T>
T Read(const YAML::Node& node) {
  T value{};
  if (node.IsDefined() && node.IsScalar() && ParsePlain(node.Scalar(), value)) return value;
  return node.as<T>();
}

// node.as<T>(), which takes the same fast path for the scene loader's own nodes.
template <typename T>
T Read(const YamlNode& node) {
  return node.as<T>();
}

}  // namespace YamlNumber
