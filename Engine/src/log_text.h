#pragma once

#include <string>

// Makes a log line safe to show on a terminal and in the editor's console. Text read from files
// (object and asset names, paths) reaches the log unchanged, and a terminal would act on its
// control characters: an escape sequence could recolour, move or retitle it.
//
// Written as \xNN (two lower-case hex digits): the C0 controls other than newline and tab, DEL,
// and every byte that is not part of well-formed UTF-8. Written as \uNNNN: the C1 controls
// (U+0080 to U+009F) and the characters that reorder or break lines on display (U+2028, U+2029,
// U+202A to U+202E, U+2066 to U+2069). Newlines and tabs stay, so multi-line messages keep their
// lines, and all other text, valid UTF-8 included, is kept byte for byte. A backslash is kept as
// it is: the result is for reading, not for turning back into the original.
std::string EscapeLogText(std::string text);
