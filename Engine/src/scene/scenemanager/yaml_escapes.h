#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace YAML {
class Emitter;
}

// The texts of one save that yaml-cpp's emitter would not write in a form that every YAML reader
// takes back: those holding characters that YAML escapes (C0 controls other than tab and line
// feed, DEL, C1 controls, U+2028, U+2029, U+FFFE, U+FFFF), which the emitter writes raw or
// turns into U+FFFD, and those that may be longer than 1024 bytes once written (quotes and
// escapes included): the emitter decides on a text's raw size whether to write it as an
// explicit key, so it would write a short text whose quoted form is longer as a simple key that
// no reader takes, and its explicit keys lack their space in flow style. Texts that start with
// ':' are among them: the emitter writes them plain, which YAML 1.1 readers refuse inside a flow
// collection.
//
// Such a text is handed to the emitter as a stand-in: a plain word of the same length, made
// of a number unique to the save and the text's index. Once the document is emitted, Apply puts
// the text in the stand-in's place, double-quoted with its escapes. Every other text goes to the
// emitter as it is and keeps its bytes.
class YamlEscapes {
 public:
  YamlEscapes();

  // What to give the emitter for `text`: the text itself, or its stand-in. Throws
  // std::runtime_error naming what the text is, `what` and `whose` (such as "the name of the
  // object" and the name), when it is not UTF-8, which no YAML file can hold byte for byte.
  std::string operator()(const std::string& text, const char* what, const std::string& whose);

  // The same through `escapes`, or `text` itself when it is null (no save in progress).
  static std::string Of(YamlEscapes* escapes, const std::string& text, const char* what,
                        const std::string& whose) {
    return escapes != nullptr ? (*escapes)(text, what, whose) : text;
  }

  // Puts every text in its stand-in's place in the emitted document: nothing is done (nor
  // copied) when there is none, and otherwise the text is built once more and replaces
  // `emitted`. Throws std::runtime_error when the stand-ins are not found exactly once each (a
  // text of the scene that held one).
  void Apply(std::string& emitted) const;

  // The text that `written` stands for when it is one of this save's stand-ins, else `written`.
  std::string_view Meant(std::string_view written) const;

  // Throws std::runtime_error, with the line, when `text` is not UTF-8 or holds one of the
  // characters above raw: the last check of a save, so that no file is written that a strict
  // reader refuses.
  static void CheckText(std::string_view text);

  // Where the first byte of `text` that is not part of UTF-8 lies; npos when there is none.
  static std::size_t NotUtf8At(std::string_view text);

  // `text` double-quoted, with YAML's escapes for the characters above, quotes and backslashes.
  static std::string Quote(const std::string& text);

  // `text` with every byte that is not part of UTF-8 shown as \xNN, for a log line.
  static std::string Shown(const std::string& text);

 private:
  std::string Word(std::size_t index, std::size_t length) const;

  std::string base_;  // the stand-ins' common start
  std::vector<std::string> quoted_;
  std::vector<std::string> texts_;  // what each stand-in stands for
};
