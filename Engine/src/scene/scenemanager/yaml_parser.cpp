/*
 * Drives libfyaml's event parser over a text it borrows, with the library's diagnostics discarded
 * as output but collected, so that a parse failure can be thrown again as std::runtime_error in
 * the scene reader's words. The constructor makes the diagnostics object and then the parser, and
 * the destructor frees them in the opposite order. Next hands each event to an Event that frees
 * it, and records where the latest event ended. That record is the fallback place for an empty
 * scalar's start and for a failure without a collected error. Static helpers read a scalar's text,
 * an anchor's or alias's name, and decide core-schema nulls.
 */
#include "scene/scenemanager/yaml_parser.h"

#include <libfyaml.h>

#include <new>
#include <stdexcept>

namespace {

// The library writes what its diagnostics would print here; the errors are collected instead,
// so nothing needs to go anywhere.
void Discard(fy_diag*, void*, const char*, size_t) {}

std::string_view TextOf(fy_token* token) {
  // An absent token, such as a node without an anchor, gives an empty view.
  if (token == nullptr) return {};
  std::size_t length = 0;
  const char* text = fy_token_get_text(token, &length);
  // A null text from the library is taken as a failed allocation.
  if (text == nullptr) throw std::bad_alloc();
  return std::string_view(text, length);
}

}  // namespace

std::string NotValidYaml(int line, int column, const std::string& problem) {
  return "The scene file is not valid YAML (line " + std::to_string(line) + ", column " +
         std::to_string(column) + "): " + problem;
}

YamlParser::Event::~Event() {
  // A moved-from Event has no event left to free.
  if (event_ != nullptr) fy_parser_event_free(parser_, event_);
}

YamlParser::YamlParser(std::string_view text) {
  fy_diag_cfg diag_cfg;
  fy_diag_cfg_default(&diag_cfg);
  diag_cfg.fp = nullptr;
  diag_cfg.output_fn = Discard;
  diag_cfg.colorize = false;
  diag_ = fy_diag_create(&diag_cfg);
  if (diag_ == nullptr) throw std::bad_alloc();
  // Collected errors are what ThrowError walks to find the first real error.
  fy_diag_set_collect_errors(diag_, true);

  fy_parse_cfg cfg{};
  // YAML 1.2 unless the text names its version, never JSON. The library's own depth limit is
  // off: the event parser keeps its levels on a stack of its own, and the reader bounds the
  // depth itself, as deep as a scene's objects may nest.
  cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DISABLE_DEPTH_LIMIT |
                                              FYPCF_DEFAULT_VERSION_1_2 | FYPCF_JSON_NONE);
  cfg.diag = diag_;
  parser_ = fy_parser_create(&cfg);
  // If either step fails, whatever was made is freed before throwing, since no destructor runs for
  // a constructor that throws.
  if (parser_ == nullptr || fy_parser_set_string(parser_, text.data(), text.size()) != 0) {
    if (parser_ != nullptr) fy_parser_destroy(parser_);
    fy_diag_destroy(diag_);
    throw std::bad_alloc();
  }
}

YamlParser::~YamlParser() {
  fy_parser_destroy(parser_);
  fy_diag_destroy(diag_);
}

YamlParser::Event YamlParser::Next() {
  fy_event* event = fy_parser_parse(parser_);
  if (event == nullptr) {
    if (fy_parser_get_stream_error(parser_)) ThrowError();
    // Without a stream error, no event means the stream is over, and the returned Event frees
    // nothing.
    return Event(parser_, nullptr);
  }
  Event owned(parser_, event);
  // Marks without a line leave the previous end in place.
  if (const fy_mark* end = fy_event_end_mark(event); end != nullptr && end->line >= 0) {
    last_end_ = {end->line, end->column};
  }
  return owned;
}

void YamlParser::ThrowError() {
  void* cursor = nullptr;
  for (fy_diag_error* error = fy_diag_errors_iterate(diag_, &cursor); error != nullptr;
       error = fy_diag_errors_iterate(diag_, &cursor)) {
    // Warnings and notes are skipped, so the first collected error decides the message.
    if (error->type != FYET_ERROR) continue;
    // The library counts lines and columns from 1.
    throw std::runtime_error(
        NotValidYaml(error->line, error->column, error->msg != nullptr ? error->msg : "invalid YAML"));
  }
  throw std::runtime_error(NotValidYaml(last_end_.line + 1, last_end_.column + 1, "invalid YAML"));
}

YamlParser::Place YamlParser::StartOf(const Event& event) {
  const fy_mark* mark = fy_event_start_mark(event.get());
  if (mark == nullptr || mark->line < 0) return last_end_;
  return {mark->line, mark->column};
}

std::string_view YamlParser::Text(const Event& event) {
  fy_event* e = event.get();
  switch (e->type) {
    // For an alias, the text is the anchor name it refers to.
    case FYET_SCALAR: return TextOf(e->scalar.value);
    case FYET_ALIAS: return TextOf(e->alias.anchor);
    default: return {};
  }
}

std::string_view YamlParser::AnchorOf(const Event& event) {
  fy_event* e = event.get();
  switch (e->type) {
    case FYET_SCALAR: return TextOf(e->scalar.anchor);
    case FYET_MAPPING_START: return TextOf(e->mapping_start.anchor);
    case FYET_SEQUENCE_START: return TextOf(e->sequence_start.anchor);
    default: return {};
  }
}

bool YamlParser::IsNull(const Event& event) {
  fy_event* e = event.get();
  // A tagged or quoted scalar is never null, so 'null' in quotes stays a string.
  if (e->type != FYET_SCALAR || e->scalar.tag != nullptr ||
      fy_token_scalar_style(e->scalar.value) != FYSS_PLAIN) {
    return false;
  }
  const std::string_view text = TextOf(e->scalar.value);
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}
