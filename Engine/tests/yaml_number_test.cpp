// YamlNumber::Read<T> against the YAML library's own node.as<T>(), input by input: both accept
// the same texts, give the same bits, and throw the same error.

#include "scene/scenemanager/yaml_number.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "decimal_comma_locale.h"

namespace {

// What one conversion gave: the value's bytes, or the exception's type and text.
struct Outcome {
  bool ok = false;
  std::vector<unsigned char> bytes;
  std::string error;
};

template <typename T>
Outcome Record(const T& value) {
  Outcome outcome;
  outcome.ok = true;
  outcome.bytes.resize(sizeof(T));
  std::memcpy(outcome.bytes.data(), &value, sizeof(T));
  return outcome;
}

Outcome Failure(const std::exception& error) {
  Outcome outcome;
  outcome.error = std::string(typeid(error).name()) + ": " + error.what();
  return outcome;
}

template <typename T>
Outcome ByLibrary(const YAML::Node& node) {
  try {
    return Record(node.as<T>());
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

template <typename T>
Outcome ByReader(const YAML::Node& node) {
  try {
    return Record(YamlNumber::Read<T>(node));
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

std::string Printable(const std::string& text) {
  std::string shown = "\"";
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      shown += escape;
    }
  }
  return shown + "\"";
}

// Compares both conversions of a scalar holding `text`; where the plain parse accepts the text,
// the library must accept it too, with the same bits. Returns whether the plain parse took it.
template <typename T>
bool ExpectSame(const std::string& text) {
  const YAML::Node node(text);
  const Outcome library = ByLibrary<T>(node);
  const Outcome reader = ByReader<T>(node);
  EXPECT_EQ(library.ok, reader.ok) << typeid(T).name() << " " << Printable(text) << " "
                                   << library.error << reader.error;
  EXPECT_EQ(library.bytes, reader.bytes) << typeid(T).name() << " " << Printable(text);
  EXPECT_EQ(library.error, reader.error) << typeid(T).name() << " " << Printable(text);
  T plain{};
  const bool taken = YamlNumber::ParsePlain(text, plain);
  if (taken) {
    EXPECT_TRUE(library.ok) << typeid(T).name() << " " << Printable(text);
    EXPECT_EQ(library.bytes, Record(plain).bytes) << typeid(T).name() << " " << Printable(text);
  }
  return taken;
}

void ExpectSameForEveryType(const std::string& text) {
  ExpectSame<float>(text);
  ExpectSame<double>(text);
  ExpectSame<int>(text);
  ExpectSame<long long>(text);
}

const char* const kTricky[] = {
    // empty and whitespace
    "", " ", "\t", "\n", " 1", "1 ", "1\t", "1\n", "1\r", "1\v", "1\f", "\t1", "1 2", "1  ",
    // signs
    "+1", "-1", "+0", "-0", "--1", "+-1", "-+1", "1-", "1+", "-", "+", "+.5", "-.5", "- 1",
    // zeros, octal and hex
    "0", "00", "01", "010", "08", "0009", "0x10", "0X1f", "-0x10", "+0x10", "0x", "0xg", "0x0x",
    "0xFFFFFFFF", "0x7FFFFFFF", "0x80000000", "-0x80000000", "0xFFFFFFFFFFFFFFFF", "0b101",
    "0o17", "017", "-017", "00x10", "0.", "0.0", "00.5", "000", "0e0", "0e999999999",
    // decimal points and exponents
    "1.", ".5", ".", "1..2", "1.2.3", "1e", "1E", "1e5", "1E5", "1e+5", "1e-5", "1e+", "1e-",
    "1.5e", "1.5e3", "1.e3", ".e3", "e3", "E3", "1e5e5", "1e5.5", "1e+-5", "1e 5", "1 e5",
    "1_000", "1,5", "1,000", "1'000", "1f", "1.5f", "1d", "1L", "12abc", "0.5 ", " 0.5",
    // the library's special values, and words it does not know
    ".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF", "-.inf", "-.Inf", "-.INF", ".nan", ".NaN",
    ".NAN", "-.nan", "+.nan", ".iNf", ".inf ", " .inf", "inf", "-inf", "nan", "NaN", "infinity",
    "INF", "Infinity", "~", "null", "true", "false",
    // range ends
    "3.4028234e38", "3.4028235e38", "3.40282357e38", "3.4028236e38", "1e39", "-1e39",
    "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309",
    "-1e309", "1e-38", "1e-40", "1.4e-45", "1e-45", "7e-46", "1e-46", "1e-300", "5e-324",
    "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-400", "-1e-400",
    "1e999999999999999999", "1e-999999999999999999",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
    "9223372036854775807", "9223372036854775808", "-9223372036854775808",
    "-9223372036854775809", "99999999999999999999", "-99999999999999999999",
    // rounding
    "0.1", "0.2", "0.30000000000000004", "1.00000005960464477539062", "1.0000000596046447753906",
    "16777217", "9007199254740993", "3.14159265358979323846264338327950288419716939937510",
    "0.000000000000000000000000000000000000000000001401298464324817070923729583289916131280",
    "123456789012345678901234567890e-20", "1.5", "0.25", "-3", "42", "1e10", "8", "20",
};

TEST(YamlNumberTest, AgreesWithTheLibraryOnTrickyTexts) {
  for (const char* text : kTricky) ExpectSameForEveryType(text);
  // A NUL inside the scalar, and bytes outside ASCII (an Arabic-Indic digit, a full-width one).
  ExpectSameForEveryType(std::string("1\0", 2));
  ExpectSameForEveryType(std::string("\0" "1", 2));
  ExpectSameForEveryType("\xd9\xa1");
  ExpectSameForEveryType("\xef\xbc\x91");
  ExpectSameForEveryType("1\xc2\xa0");
}

TEST(YamlNumberTest, ReadsPlainDecimalsItself) {
  // The texts scene files hold are read without the library; the rest is left to it.
  const struct {
    const char* text;
    bool real;
    bool integer;
    bool wide;
  } cases[] = {
      {"0", true, true, true},          {"-0", true, true, true},
      {"42", true, true, true},         {"-3", true, true, true},
      {"1.5", true, false, false},      {"-0.25", true, false, false},
      {"1e10", true, false, false},     {"2.5E-3", true, false, false},
      {"1.", true, false, false},       {".5", true, false, false},
      {"+1", false, false, false},      {"01", true, false, false},
      {"0x10", false, false, false},    {"1 ", false, false, false},
      {".inf", false, false, false},    {"1e39", true, false, false},
      {"1e-400", false, false, false},  {"2147483648", true, false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    double real = 0;
    int integer = 0;
    long long wide = 0;
    EXPECT_EQ(YamlNumber::ParsePlain(row.text, real), row.real);
    EXPECT_EQ(YamlNumber::ParsePlain(row.text, integer), row.integer);
    EXPECT_EQ(YamlNumber::ParsePlain(row.text, wide), row.wide);
  }
  float single = 0;
  EXPECT_FALSE(YamlNumber::ParsePlain("1e39", single));  // beyond float, left to the library
  EXPECT_TRUE(YamlNumber::ParsePlain("0.1", single));
  EXPECT_EQ(single, 0.1f);
}

// Nodes that are no scalar, or no node at all, throw what the library throws.
TEST(YamlNumberTest, AgreesWithTheLibraryOnNodesThatAreNoScalar) {
  const YAML::Node document = YAML::Load("{map: {a: 1}, seq: [1, 2], none: ~, empty: '', n: 7}");
  const YAML::Node nodes[] = {document["map"], document["seq"], document["none"],
                              document["empty"], document["n"], document["missing"], YAML::Node(),
                              document};
  for (const YAML::Node& node : nodes) {
    const auto same = [&node](auto type_tag) {
      using T = decltype(type_tag);
      const Outcome library = ByLibrary<T>(node);
      const Outcome reader = ByReader<T>(node);
      EXPECT_EQ(library.ok, reader.ok) << library.error;
      EXPECT_EQ(library.bytes, reader.bytes);
      EXPECT_EQ(library.error, reader.error);
    };
    same(float{});
    same(double{});
    same(int{});
    same(0LL);
  }
}

// Random texts of four kinds: number-like characters in any order; sign, digits, point and
// exponent in their places, now and then with a stray character; any bytes; and the shortest
// and the longer printings of random float and double bit patterns.
TEST(YamlNumberTest, AgreesWithTheLibraryOnRandomTexts) {
  std::mt19937_64 random(20261215);
  const auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(random() % n);
  };
  const std::string alphabet = "0123456789+-.eExX \t_,infaINFAN";
  const auto digits = [&](std::size_t most) {
    std::string text;
    for (std::size_t k = pick(most + 1); k > 0; --k) text += static_cast<char>('0' + pick(10));
    return text;
  };
  constexpr int kEach = 1000;
  std::size_t taken = 0;
  std::size_t total = 0;
  for (int i = 0; i < kEach; ++i) {
    std::string soup;
    for (std::size_t k = pick(11); k > 0; --k) soup += alphabet[pick(alphabet.size())];

    std::string shaped;
    const char* const signs[] = {"", "", "-", "+"};
    shaped += signs[pick(4)];
    shaped += digits(pick(4) == 0 ? 30 : 8);
    if (pick(2) != 0) shaped += "." + digits(pick(4) == 0 ? 30 : 8);
    if (pick(3) == 0) {
      shaped += pick(2) != 0 ? "e" : "E";
      shaped += signs[pick(4)];
      shaped += digits(pick(5) == 0 ? 12 : 3);
    }
    if (pick(10) == 0) shaped.insert(pick(shaped.size() + 1), 1, alphabet[pick(alphabet.size())]);

    std::string bytes;
    for (std::size_t k = pick(9); k > 0; --k) bytes += static_cast<char>(pick(256));

    const std::uint64_t bits = random();
    float single;
    const std::uint32_t low = static_cast<std::uint32_t>(bits);
    std::memcpy(&single, &low, sizeof single);
    double twice;
    std::memcpy(&twice, &bits, sizeof twice);
    char printed[4][64];
    std::snprintf(printed[0], sizeof printed[0], "%.9g", static_cast<double>(single));
    std::snprintf(printed[1], sizeof printed[1], "%.17g", twice);
    std::snprintf(printed[2], sizeof printed[2], "%.6g", twice);
    std::snprintf(printed[3], sizeof printed[3], "%.25f", static_cast<double>(single));

    for (const std::string& text :
         {soup, shaped, bytes, std::string(printed[0]), std::string(printed[1]),
          std::string(printed[2]), std::string(printed[3])}) {
      taken += ExpectSame<float>(text) ? 1 : 0;
      taken += ExpectSame<double>(text) ? 1 : 0;
      taken += ExpectSame<int>(text) ? 1 : 0;
      taken += ExpectSame<long long>(text) ? 1 : 0;
      total += 4;
      if (HasFailure()) return;
    }
  }
  // Both paths are exercised.
  EXPECT_GT(taken, total / 5);
  EXPECT_LT(taken, total - total / 5);
}

// Qt programs run with the user's locale; a decimal comma there changes neither reading.
TEST(YamlNumberTest, IgnoresTheProcessLocale) {
  const DecimalCommaLocale locale(LC_ALL);
  ASSERT_NE(locale.Chosen(), nullptr) << DecimalCommaLocale::kMissing;
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << locale.Chosen();
  for (const char* text : kTricky) ExpectSameForEveryType(text);
  EXPECT_EQ(YamlNumber::Read<float>(YAML::Node("1.5")), 1.5f);
  EXPECT_EQ(YamlNumber::Read<double>(YAML::Node("-2.25e1")), -22.5);
}

}  // namespace
