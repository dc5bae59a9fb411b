#include "resource/mesh_import_reason.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Parse(const std::string& shown) {
  return "Cannot parse string \"" + shown +
         "\" as a real number: does not start with digit or decimal point followed by digit.";
}

// Where the library's text shows the place of a number that does not parse, the reason names its
// line: the library shows the rest of its buffer (up to the file's end or a NUL, bytes it cannot
// print as '?') or one word; a text that the file does not show names no line.
TEST(MeshImportReasonTest, NumbersThatDoNotParseAreFoundInTheFile) {
  const struct {
    const char* name;
    std::string text;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"RestOfTheBuffer", Parse("x 1?endloop?"), "vertex 0\n1 0\nvertex 0 x 1\nendloop\n",
       "a number does not parse on line 3: \"x\" is no number"},
      {"RestOfALine", Parse("zero 0?"), "end_header\n0 0 0\n1 zero 0\n0 1 0\n",
       "a number does not parse on line 3: \"zero\" is no number"},
      {"LoneCarriageReturns", Parse("?"), "a\rb\rvertex 0 0\r", "a number is missing on line 3"},
      {"EndsAtANul", Parse("q 1?"), std::string("v 0 q 1\n\0v 1 2 3\n", 17),
       "a number does not parse on line 1: \"q\" is no number"},
      {"OneWordWhereANumberIsDue", Parse("q"), "o q\nv 1 2 3\nv 1 q 3\n",
       "a number does not parse on line 3: \"q\" is no number"},
      {"OneWordOnly", Parse("q"), "g q\n", "a number does not parse on line 1: \"q\" is no number"},
      {"LineNumbersInGroups", Parse("?"), std::string(1500, '\n') + "v 1 2\n",
       "a number is missing on line 1,501"},
      {"NotInTheFile", Parse("abc def"), "v 1 2 3\n",
       "a number does not parse: \"abc\" is no number"},
      {"UnknownText", "OBJ: Invalid face index.", "f 0 0 0\n", "OBJ: Invalid face index."},
      // A zero byte among text in 16-bit units is no UTF-16 text.
      {"NoUtf16", "OBJ: Invalid face index.", std::string("f\0\0\0", 4), "OBJ: Invalid face index."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeshImportReason::FromLibrary(c.text, c.bytes), c.reason);
  }
}

}  // namespace
