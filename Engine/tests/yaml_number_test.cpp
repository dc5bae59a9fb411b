// YamlNumber::Read<T> against the YAML library's own node.as<T>(), input by input: both accept
// the same texts, give the same bits, and throw the same error.

#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/yaml_number.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <charconv>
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

// --- Writing ----------------------------------------------------------------------------------

// What the YAML library writes for a value with the save's precision of 5 digits.
template <typename T>
std::string ByLibraryWriter(T value) {
  YAML::Emitter emitter;
  emitter.SetFloatPrecision(5);
  emitter.SetDoublePrecision(5);
  emitter << value;
  return emitter.c_str();
}

template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
T Parsed(const std::string& text) {
  T value{};
  EXPECT_TRUE(YamlNumber::ParsePlain(text, value)) << text;
  return value;
}

// The number of significant digits of a text written by Format.
std::size_t SignificantDigits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 1 : digits.size() - first;
}

// Every finite value is written with what gives it back; with the library's five digits
// whenever those do (so files keep their bytes), otherwise with as few digits as the shortest
// printing that gives it back.
template <typename T, typename Bits>
void ExpectWrittenToKeepTheValue(Bits bits) {
  T value;
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) return;
  const std::string text = YamlNumber::Format(value);
  ASSERT_TRUE(SameBits(Parsed<T>(text), value)) << text;
  const std::string library = ByLibraryWriter(value);
  T back{};
  if (YamlNumber::ParsePlain(library, back) && back == value) {
    EXPECT_EQ(text, library);
  } else {
    char shortest[64];
    const std::to_chars_result end =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    EXPECT_EQ(SignificantDigits(text), SignificantDigits(std::string(shortest, end.ptr)))
        << text << " " << std::string(shortest, end.ptr);
    EXPECT_GT(SignificantDigits(text), 5u) << text;
  }
}

TEST(YamlNumberTest, WritesWhatReadsBackWithFiveDigitsWhereTheyAreEnough) {
  const std::pair<float, const char*> singles[] = {
      {1234.5678f, "1234.5677"},     {0.000123456f, "0.000123456"}, {98765.4321f, "98765.43"},
      {33.341667f, "33.341667"},     {-0.0f, "-0"},                 {1e-45f, "1.4013e-45"},
      {0.1f, "0.1"},                 {1.0f, "1"},                   {100000.0f, "1e+05"},
      {123456.0f, "123456"},         {1e30f, "1e+30"},              {16777216.0f, "16777216"},
      {1.0f / 3.0f, "0.33333334"},   {-2.5e-7f, "-2.5e-07"},        {1.2345678e-7f, "1.2345679e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::infinity(), ".inf"},
      {-std::numeric_limits<float>::infinity(), "-.inf"},
      {std::numeric_limits<float>::quiet_NaN(), ".nan"},
  };
  for (const auto& c : singles) EXPECT_EQ(YamlNumber::Format(c.first), c.second);
  const std::pair<double, const char*> doubles[] = {
      {3.14159265, "3.14159265"}, {0.1, "0.1"},     {123456.789, "123456.789"},
      {4.9e-324, "4.9407e-324"},  {1e300, "1e+300"}, {static_cast<double>(0.1f), "0.10000000149011612"},
      {12345678901234567.0, "12345678901234568"},     {1.0 / 3.0, "0.3333333333333333"},
      {-1e-300 / 3, "-3.3333333333333334e-301"},
  };
  for (const auto& c : doubles) EXPECT_EQ(YamlNumber::Format(c.first), c.second);

  std::mt19937_64 random(23);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    ExpectWrittenToKeepTheValue<float>(static_cast<std::uint32_t>(bits));
    ExpectWrittenToKeepTheValue<double>(bits);
    // Values with few digits, which files hold most.
    const double few = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) /
                       std::pow(10.0, static_cast<double>(bits % 9));
    ExpectWrittenToKeepTheValue<float>(static_cast<float>(few));
    ExpectWrittenToKeepTheValue<double>(few);
    if (HasFailure()) return;
  }
}

// A real property's value: a float comes back as itself, a double as itself unless its text is
// also a float's; and every text the five-digit writer ever wrote reads as the float it read as.
TEST(YamlNumberTest, RealValuesReadBackAsWritten) {
  const auto written = [](double value) {
    SceneEmitter emitter;
    YamlNumber::WriteReal(emitter, value);
    return std::string(emitter.c_str());
  };
  const auto read = [](const std::string& text) { return YamlNumber::ReadReal(YAML::Node(text)); };
  EXPECT_EQ(written(static_cast<double>(0.1f)), "0.1");
  EXPECT_TRUE(SameBits(read("0.1"), static_cast<double>(0.1f)));
  EXPECT_EQ(written(1234.5678), "1234.5678");
  EXPECT_TRUE(SameBits(read("1234.5678"), 1234.5678));
  EXPECT_EQ(written(0.1), "0.1");
  EXPECT_TRUE(SameBits(read("1e-300"), 1e-300));
  EXPECT_TRUE(SameBits(read("-0"), -0.0));
  // Texts that are no plain decimal are read as before.
  EXPECT_TRUE(SameBits(read("+1.5"), 1.5));
  EXPECT_THROW(read("one"), YAML::BadConversion);

  std::mt19937_64 random(1215);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double twice;
    std::memcpy(&twice, &bits, sizeof twice);
    float single;
    const std::uint32_t low = static_cast<std::uint32_t>(bits);
    std::memcpy(&single, &low, sizeof single);
    for (const double value : {twice, static_cast<double>(single), twice * 1e-300}) {
      if (!std::isfinite(value)) continue;
      const std::string text = written(value);
      // A float's text: five digits at most, or the very text of the float, in its range.
      float single_value = 0.0f;
      const bool float_text = YamlNumber::ParsePlain(text, single_value) &&
                              (SignificantDigits(text) <= 5 ||
                               YamlNumber::Format(single_value) == text);
      const double expected = float_text ? static_cast<double>(single_value) : value;
      if (!float_text) {
        EXPECT_TRUE(SameBits(read(text), value)) << text;
      }
      ASSERT_TRUE(SameBits(read(text), expected)) << text << " " << value;
    }
    // Old files: five digits of any float or double in a float's range read as Read<float>
    // always read them. (Out of that range such a file read as 0 or failed; it now gives the
    // double it says.)
    for (const std::string& old : {ByLibraryWriter(single), ByLibraryWriter(twice)}) {
      float before = 0.0f;
      if (!YamlNumber::ParsePlain(old, before)) continue;
      ASSERT_TRUE(SameBits(read(old), static_cast<double>(before))) << old;
    }
  }
}

}  // namespace
