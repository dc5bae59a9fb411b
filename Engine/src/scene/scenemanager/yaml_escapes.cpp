#include "scene/scenemanager/yaml_escapes.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>

namespace {

// The longest key, in bytes as written, that YAML readers take as a simple key; yaml-cpp's
// emitter writes a text longer than this as an explicit key, and takes the text's raw size for
// its own.
constexpr std::size_t kMaxSimpleKey = 1024;

// How many bytes longer than its raw form the character `code` (of `length` bytes) can be once
// yaml-cpp's emitter has written it in whichever quoted form it picks: a quote, a backslash and
// the escaped whitespace take a backslash more (and a single quote a second one), the no-break
// space becomes "\xA0" and the byte order mark "\uFEFF".
std::size_t QuotedGrowth(std::uint32_t code, std::size_t length) {
  switch (code) {
    case '"': case '\\': case '\'': case '\n': case '\t': case '\r': return 1;
    case 0xA0: return 4 - length;
    case 0xFEFF: return 6 - length;
    default: return 0;
  }
}

// The length of the UTF-8 sequence at `at` with its code point in `code`, or 0 for a byte that
// starts none (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Decode(std::string_view text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The characters that YAML escapes and that no file may hold raw.
bool NeedsEscape(std::uint32_t code) {
  return (code < 0x20 && code != '\t' && code != '\n') || (code >= 0x7F && code <= 0x9F) ||
         code == 0x2028 || code == 0x2029 || code == 0xFFFE || code == 0xFFFF;
}

std::string Hex(std::uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
  return buffer;
}

std::string LineOf(std::string_view text, std::size_t at) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n' ? 1 : 0;
  return "line " + std::to_string(line);
}

}  // namespace

YamlEscapes::YamlEscapes() {
  std::random_device random;
  const std::uint64_t number = (std::uint64_t{random()} << 32) ^ random();
  base_ = "vorlaText" + Hex(static_cast<std::uint32_t>(number >> 32), 8) +
          Hex(static_cast<std::uint32_t>(number), 8) + "n";
}

std::string YamlEscapes::operator()(const std::string& text, const char* what,
                                    const std::string& whose) {
  // The most bytes the emitter could write for the text as a key: its quotes and what its
  // characters grow by. A text that may pass kMaxSimpleKey so is written by Quote, whose form the
  // stand-in's length gives the emitter; one that surely does not is left to the emitter.
  std::size_t written = text.size() + 2;
  bool escape = false;
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = Decode(text, at, code);
    if (length == 0) {
      throw std::runtime_error("The scene file cannot hold " + std::string(what) + " \"" +
                               Shown(whose) + "\": it is not UTF-8 text");
    }
    escape = escape || NeedsEscape(code);
    written += QuotedGrowth(code, length);
    at += length;
  }
  // A text that starts with ':' is plain YAML 1.2 anywhere, but YAML 1.1 readers (libyaml
  // among them) refuse it inside a flow collection, where the writer puts deep objects and
  // lists: it is double-quoted too.
  const bool colon_first = !text.empty() && text[0] == ':';
  if (!escape && !colon_first && written <= kMaxSimpleKey) return text;
  quoted_.push_back(Quote(text));
  texts_.push_back(text);
  return Word(quoted_.size() - 1, quoted_.back().size());
}

std::string_view YamlEscapes::Meant(std::string_view written) const {
  if (texts_.empty() || written.compare(0, base_.size(), base_) != 0) return written;
  std::size_t at = base_.size();
  std::size_t index = 0;
  while (at < written.size() && written[at] >= '0' && written[at] <= '9' && at - base_.size() < 12) {
    index = index * 10 + static_cast<std::size_t>(written[at++] - '0');
  }
  if (at == base_.size() || index >= texts_.size() || written.find_first_not_of('z', at) != std::string_view::npos ||
      at == written.size()) {
    return written;
  }
  return texts_[index];
}

std::string YamlEscapes::Word(std::size_t index, std::size_t length) const {
  std::string word = base_ + std::to_string(index) + "z";
  // The same length as the quoted text, so that the emitter writes it as the same kind of key.
  if (word.size() < length) word.append(length - word.size(), 'z');
  return word;
}

void YamlEscapes::Apply(std::string& emitted) const {
  if (quoted_.empty()) return;
  std::string out;
  // A stand-in is as long as its text written, but for the space after a long key's "?".
  out.reserve(emitted.size() + quoted_.size());
  std::vector<bool> found(quoted_.size(), false);
  std::size_t from = 0;
  for (std::size_t at = emitted.find(base_); at != std::string::npos;
       at = emitted.find(base_, from)) {
    std::size_t end = at + base_.size();
    std::size_t index = 0;
    const std::size_t digits = end;
    while (end < emitted.size() && emitted[end] >= '0' && emitted[end] <= '9' &&
           end - digits < 12) {
      index = index * 10 + static_cast<std::size_t>(emitted[end++] - '0');
    }
    if (end == digits || index >= quoted_.size() || found[index] || end >= emitted.size() ||
        emitted[end] != 'z') {
      throw std::runtime_error("The scene holds a text that the writer uses for itself");
    }
    while (end < emitted.size() && emitted[end] == 'z') ++end;
    found[index] = true;
    out.append(emitted, from, at - from);
    // The emitter writes a long key in flow style right after its "?", which needs a space.
    if (at > 0 && emitted[at - 1] == '?') out += ' ';
    out += quoted_[index];
    from = end;
  }
  out.append(emitted, from, std::string::npos);
  for (const bool one : found) {
    if (!one) throw std::runtime_error("The scene holds a text that the writer uses for itself");
  }
  // The emitted text goes as its replacement is in place: one copy of the file at most.
  emitted.swap(out);
}

void YamlEscapes::CheckText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = Decode(text, at, code);
    if (length == 0) {
      throw std::runtime_error("The scene file would not be UTF-8 text (" + LineOf(text, at) +
                               ")");
    }
    if (NeedsEscape(code)) {
      throw std::runtime_error("The scene file would hold the character U+" + Hex(code, 4) +
                               " unescaped (" + LineOf(text, at) + ")");
    }
    at += length;
  }
}

std::size_t YamlEscapes::NotUtf8At(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Eight ASCII bytes at a time, which is most of a scene file.
    if (at + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        at += 8;
        continue;
      }
    }
    std::uint32_t code = 0;
    const std::size_t length = Decode(text, at, code);
    if (length == 0) return at;
    at += length;
  }
  return std::string::npos;
}

std::string YamlEscapes::Quote(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    std::size_t length = Decode(text, at, code);
    if (length == 0) {
      // Not reached for texts that operator() let through; a byte stands for its own value.
      code = static_cast<unsigned char>(text[at]);
      length = 1;
    }
    switch (code) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (code <= 0xFF && NeedsEscape(code)) {
          out += "\\x" + Hex(code, 2);
        } else if (NeedsEscape(code)) {
          out += "\\u" + Hex(code, 4);
        } else {
          out.append(text, at, length);
        }
    }
    at += length;
  }
  return out + "\"";
}

std::string YamlEscapes::Shown(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = Decode(text, at, code);
    if (length == 0) {
      out += "\\x" + Hex(static_cast<unsigned char>(text[at]), 2);
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}
