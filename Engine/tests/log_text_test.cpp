#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "log_text.h"

namespace {

// what names the case both in failure output and in the generated test name.
struct EscapeCase {
  const char* what;
  std::string text;
  std::string shown;
};

// Built with explicit lengths: several cases hold NUL bytes.
std::string Bytes(const char* data, std::size_t size) { return std::string(data, size); }

const EscapeCase kCases[] = {
    {"plain ASCII", "Mesh \"Cube\" not found", "Mesh \"Cube\" not found"},
    {"empty", "", ""},
    {"newline and tab stay", "line one\n\tline two\n", "line one\n\tline two\n"},
    {"escape sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
    {"title change", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
    {"carriage return", "ok\rforged", "ok\\x0dforged"},
    {"backspace and form feed", "a\bb\fc", "a\\x08b\\x0cc"},
    {"NUL", Bytes("a\0b", 3), "a\\x00b"},
    {"vertical tab and unit separator", "\v\x1f", "\\x0b\\x1f"},
    {"DEL", "a\x7f", "a\\x7f"},
    {"backslash stays", "C:\\x1b", "C:\\x1b"},
    {"two-byte UTF-8 stays", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"three-byte UTF-8 stays", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
    {"four-byte UTF-8 stays", "\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82"},
    {"highest code point stays", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"C1 CSI", "\xc2\x9b" "31m", "\\u009b31m"},
    {"C1 first and last", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
    {"just past C1 stays", "\xc2\xa0", "\xc2\xa0"},
    {"right-to-left override", "abc\xe2\x80\xae" "def", "abc\\u202edef"},
    {"line separator", "a\xe2\x80\xa8" "b", "a\\u2028b"},
    {"isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
    {"stray continuation byte", "a\x80z", "a\\x80z"},
    {"lone lead byte at the end", "a\xc3", "a\\xc3"},
    {"cut-short three-byte form", "\xe2\x82z", "\\xe2\\x82z"},
    {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"invalid lead byte", "\xff\xfe", "\\xff\\xfe"},
    {"mixed", "\xc3\xa9\x1b\xc3\xa9", "\xc3\xa9\\x1b\xc3\xa9"},
};

// Lets a failing case print as its description instead of raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.what; }

class EscapeLogTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeLogTextTest, ShowsControlsAndBrokenBytesAsEscapes) {
  EXPECT_EQ(EscapeLogText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(, EscapeLogTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                           // gtest accepts only letters, digits and underscores in names, so every
                           // other character becomes '_'; for example, "plain ASCII" gives
                           // plain_ASCII.
                           std::string name;
                           for (const char c : std::string(info.param.what)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// Every byte value alone: only the plain printable ones, newline and tab come out unchanged, and
// nothing that comes out holds a control byte or a byte of a broken sequence.
TEST(EscapeLogText, NoSingleByteLeavesAControlOrABrokenByte) {
  for (int value = 0; value < 256; ++value) {
    // The cast to char carries values 128 to 255 as single raw bytes.
    const std::string shown = EscapeLogText(std::string(1, static_cast<char>(value)));
    // Kept bytes are 0x20 to 0x7e plus newline and tab, so 0x41 is kept while 0x7f and 0x80 are
    // not.
    const bool kept = (value >= 0x20 && value < 0x7f) || value == '\n' || value == '\t';
    // This checks both ways: kept bytes come out unchanged and every other byte is altered, since
    // a lone byte above 0x7f is never a complete UTF-8 sequence.
    EXPECT_EQ(shown == std::string(1, static_cast<char>(value)), kept) << value;
    for (const char c : shown) {
      const auto byte = static_cast<unsigned char>(c);
      // Escapes themselves must be printable ASCII, so no output byte may fall outside the kept
      // set.
      EXPECT_TRUE((byte >= 0x20 && byte < 0x7f) || byte == '\n' || byte == '\t') << value;
    }
  }
}

}  // namespace
