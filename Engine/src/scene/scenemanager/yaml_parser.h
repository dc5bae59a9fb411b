#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct fy_diag;
struct fy_event;
struct fy_parser;

// The YAML 1.2 event parser that every scene file is read with (libfyaml), over a UTF-8 text
// that the caller keeps alive for the parser's whole life. Quiet: the library's own diagnostics
// are collected, and the first error is thrown in the reader's words.
class YamlParser {
 public:
  // One event, released with its parser; the tokens and texts it hands out live as long.
  class Event {
   public:
    Event(fy_parser* parser, fy_event* event) : parser_(parser), event_(event) {}
    ~Event();
    Event(Event&& other) noexcept : parser_(other.parser_), event_(other.event_) {
      other.event_ = nullptr;
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event& operator=(Event&&) = delete;

    fy_event* get() const { return event_; }
    fy_event* operator->() const { return event_; }

   private:
    fy_parser* parser_;
    fy_event* event_;
  };

  // A place in the text, counted from 0; line -1 where the library gives none.
  struct Place {
    int line = -1;
    int column = -1;
  };

  explicit YamlParser(std::string_view text);
  ~YamlParser();
  YamlParser(const YamlParser&) = delete;
  YamlParser& operator=(const YamlParser&) = delete;

  // The next event; an event of type FYET_NONE after the stream's end. Throws
  // std::runtime_error "The scene file is not valid YAML (line L, column C): <the parser's
  // words>" for a text that is not YAML.
  Event Next();

  // Where an event starts; for an empty scalar, which the library places nowhere, where the
  // event before it ended.
  Place StartOf(const Event& event);

  // The text of a scalar's value, an anchor's or an alias's name.
  static std::string_view Text(const Event& event);
  static std::string_view AnchorOf(const Event& event);
  // Whether a scalar is a null node as a YAML 1.2 core schema reader takes it: plain, without a
  // tag, and empty, "~", "null", "Null" or "NULL".
  static bool IsNull(const Event& event);

 private:
  [[noreturn]] void ThrowError();

  fy_diag* diag_ = nullptr;
  fy_parser* parser_ = nullptr;
  Place last_end_;
};

// The text of the refusal of a text that is not YAML, at a place counted from 1.
std::string NotValidYaml(int line, int column, const std::string& problem);
