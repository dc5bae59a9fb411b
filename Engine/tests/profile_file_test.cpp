/*
 * Checks that ProfileFile::Parse turns text into polylines of 2D points. Each row of kParseCases
 * pairs an input text with the polylines expected from it. The same table runs twice: once under
 * the default locale, and once with a decimal-comma LC_NUMERIC locale set through
 * DecimalCommaLocale, so both runs must agree. A further test puts malformed lines between two
 * valid ones and expects FileIOException.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include <clocale>
#include <string>
#include <vector>

#include "decimal_comma_locale.h"
#include "file_io_exception.h"
#include "scene/components/profile_file.h"

namespace {

using Polylines = std::vector<std::vector<glm::vec2>>;

struct ParseCase {
  const char* name;
  const char* text;
  Polylines expected;
};

// The expected values fix the rules. A lone number fills both coordinates ("0.5" gives (0.5,
// 0.5)). Only a space separates, so "1\t2" reads as a lone 1. A "-" line starts a new polyline, so
// "-\n1 1\n-\n-\n" gives four polylines, three of them empty. A comma ends the number, so "0,25
// 1,75" gives (0, 1).
const ParseCase kParseCases[] = {
    {"Empty", "", {{}}},
    {"TwoPoints", "0 1\n1 0", {{{0, 1}, {1, 0}}}},
    {"NoSpaceGivesBothCoordinates", "0.5\n", {{{0.5f, 0.5f}}}},
    {"TextAfterTheNumbersIgnored", "1.5abc 2xyz\n", {{{1.5f, 2}}}},
    {"LeadingBlanksOfYSkipped", "1 \t 2\n", {{{1, 2}}}},
    {"TabIsNoSeparator", "1\t2\n", {{{1, 1}}}},
    {"SignsExponentsAndHex", "+2 -3e-1\n0x1p1 -.5\n", {{{2, -0.3f}, {2, -0.5f}}}},
    {"SeparatorsMakeEmptyPolylines", "-\n1 1\n-\n-\n", {{}, {{1, 1}}, {}, {}}},
    {"CarriageReturnAfterANumber", "1 2\r\n", {{{1, 2}}}},
    {"CommaIsNoDecimalPoint", "0,25 1,75\n", {{{0, 1}}}},
};

TEST(ProfileFileTest, ParsesPointsAndSeparators) {
  for (const ParseCase& row : kParseCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProfileFile::Parse(row.text, "p.apts"), row.expected);
  }
}

TEST(ProfileFileTest, RejectsLinesWithoutFiniteNumbers) {
  // Each bad line sits between "0 0" and "1 1", so the throw can only come from it; 1e39 overflows
  // a float.
  const char* const lines[] = {"", " 1", "1 ", "x 1", "1 y", "-\r", "--1 0", "+-1 0", "nan 0",
                               "0 -inf", "1e39 0", "0 -1e39"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_THROW(ProfileFile::Parse(std::string("0 0\n") + line + "\n1 1\n", "p.apts"),
                 FileIOException);
  }
}

// Qt programs run with the user's locale; a decimal comma there must not change the file.
// scripts/setup.sh generates de_DE.UTF-8, so the suite always has such a locale to run with.
TEST(ProfileFileTest, IgnoresTheProcessLocale) {
  const DecimalCommaLocale locale(LC_NUMERIC);
  // Without any decimal-comma locale installed, the test stops here with the kMissing message.
  ASSERT_NE(locale.Chosen(), nullptr) << DecimalCommaLocale::kMissing;
  // Confirms the C library really formats with a comma before the table is parsed again.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << locale.Chosen();
  for (const ParseCase& row : kParseCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProfileFile::Parse(row.text, "p.apts"), row.expected);
  }
}

}  // namespace
