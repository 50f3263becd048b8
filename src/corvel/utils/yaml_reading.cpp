/*
 * Pulls libyaml events one at a time through a single event buffer, which Next frees before it
 * parses again. Next also counts the open collections and keeps the first failure, whether from
 * start-up, the parser or the nesting bound, so that the parser is not run again after it.
 * YamlNestingWithinBound drains such a reader and keeps only the verdict.
 */
#include "corvel/utils/yaml_reading.hpp"

#include <yaml.h>

#include <string>

namespace corvel::utils {

YamlEventReader::YamlEventReader(std::string_view text)
    : parser_(std::make_unique<yaml_parser_t>()), event_(std::make_unique<yaml_event_t>()) {
  ready_ = yaml_parser_initialize(parser_.get()) != 0;
  if (!ready_) {
    failure_ = vantle::Error("cannot start the YAML parser");
    return;
  }
  // The parser wants a real pointer even for the empty text.
  static constexpr unsigned char nothing[1] = {0};
  // libyaml keeps this pointer and does not copy the bytes, so the text must outlive the reader.
  const unsigned char* input = text.empty() ? nothing : reinterpret_cast<const unsigned char*>(text.data());
  yaml_parser_set_input_string(parser_.get(), input, text.size());
}

YamlEventReader::~YamlEventReader() {
  ReleaseEvent();
  if (ready_) yaml_parser_delete(parser_.get());
}

void YamlEventReader::ReleaseEvent() {
  // The flag prevents a second delete, since Next, its depth check and the destructor all come
  // through here.
  if (holding_) yaml_event_delete(event_.get());
  holding_ = false;
}

// Where and why the parser stopped, as a person finds it in an editor.
vantle::Error YamlEventReader::Problem() const {
  std::string message = parser_->problem != nullptr ? parser_->problem : "malformed YAML";
  if (parser_->context != nullptr) message = std::string(parser_->context) + ": " + message;
  return vantle::Error("line " + std::to_string(parser_->problem_mark.line + 1) + ", column " +
                           std::to_string(parser_->problem_mark.column + 1) + ": " + message,
                       vantle::ErrorKind::Decode);
}

vantle::Result<const yaml_event_t*> YamlEventReader::Next() {
  ReleaseEvent();
  if (failure_) return std::unexpected(*failure_);
  if (finished_) return nullptr;
  if (yaml_parser_parse(parser_.get(), event_.get()) == 0) {
    failure_ = Problem();
    return std::unexpected(*failure_);
  }
  holding_ = true;
  switch (event_->type) {
    case YAML_SEQUENCE_START_EVENT:
    case YAML_MAPPING_START_EVENT:
      // Stopping here also stops the scanner, which reads only a bounded
      // stretch of text ahead of the events it has given.
      if (++depth_ > kMaxYamlNesting) {
        // Reached when the 1001st nested collection opens; the event was parsed, so it is freed
        // before the error goes out.
        ReleaseEvent();
        tooDeep_ = true;
        failure_ = vantle::Error("nested deeper than " + std::to_string(kMaxYamlNesting) + " levels",
                                 vantle::ErrorKind::Decode);
        return std::unexpected(*failure_);
      }
      break;
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      --depth_;
      break;
    case YAML_STREAM_END_EVENT:
      finished_ = true;
      break;
    default:
      break;
  }
  return event_.get();
}

bool YamlNestingWithinBound(std::string_view text) {
  YamlEventReader reader(text);
  for (;;) {
    const auto event = reader.Next();
    // Malformed text ends here too, so false does not by itself mean too deep.
    if (!event) return false;
    if ((*event)->type == YAML_STREAM_END_EVENT) return true;
  }
}

}  // namespace corvel::utils
