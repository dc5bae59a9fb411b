#pragma once

#include <string>
#include <string_view>

#include <yaml-cpp/yaml.h>

class SceneEmitter;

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

// --- Writing --------------------------------------------------------------------------------
//
// A real is written with 5 significant digits in the style of printf's %g (trailing zeros and
// a trailing point dropped, exponent form below 1e-4 and from 1e5 on: 0.05, 255, 1e-05,
// 1.2346e+05) whenever those 5 digits read back to the same value, which is how files have
// always been written. Any other value is written with the fewest significant digits that read
// back to it, in the same style with that many digits as the precision (3.1415927, 123456.79,
// 1.2345678e-07). A float is written as a float, that is with the fewest digits that give the
// same float; a double with those that give the same double. Infinities and NaN are written as
// the YAML library writes them (".inf", "-.inf", ".nan").
std::string Format(float value);
std::string Format(double value);

// Writes Format(value) as one plain scalar.
void Write(SceneEmitter& emitter, float value);
void Write(SceneEmitter& emitter, double value);

// The value of a real-valued property (a double property's, a range's), which files written so
// far hold in single precision: a value that is a float is written as that float, any other as
// the double it is. ReadReal gives the same value back, except for a double whose text is also
// a float's (0.1 is the shortest text of both 0.1 and 0.1f): that reads as the float, as it
// always has, and so files written before keep their bytes.
void WriteReal(SceneEmitter& emitter, double value);

// The reading of WriteReal's texts. A plain decimal within a float's range is read as that
// float, widened, when it has at most 5 significant digits (every text written before doubles
// were kept) or is exactly the text Format gives that float; any other plain decimal as the
// double it reads as. Texts that are no plain decimal are read as Read<float> reads them.
// `Node` is YAML::Node or the scene loader's YamlNode.
template <typename Node>
double ReadReal(const Node& node);

// The value ReadReal gives for a plain decimal `text`; false, with `value` untouched, for any
// other text.
bool ParsePlainReal(std::string_view text, double& value);

template <typename Node>
double ReadReal(const Node& node) {
  double value = 0.0;
  if (node.IsDefined() && node.IsScalar() && ParsePlainReal(node.Scalar(), value)) return value;
  return static_cast<double>(Read<float>(node));
}

}  // namespace YamlNumber
