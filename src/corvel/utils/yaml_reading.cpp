#include "corvel/utils/yaml_reading.hpp"

#include <yaml.h>

namespace corvel::utils {

YamlEventReader::YamlEventReader(std::string_view text)
    : parser_(std::make_unique<yaml_parser_t>()), event_(std::make_unique<yaml_event_t>()) {
  ready_ = yaml_parser_initialize(parser_.get()) != 0;
  finished_ = !ready_;
  if (!ready_) return;
  // The parser wants a real pointer even for the empty text.
  static constexpr unsigned char nothing[1] = {0};
  const unsigned char* input = text.empty() ? nothing : reinterpret_cast<const unsigned char*>(text.data());
  yaml_parser_set_input_string(parser_.get(), input, text.size());
}

YamlEventReader::~YamlEventReader() {
  ReleaseEvent();
  if (ready_) yaml_parser_delete(parser_.get());
}

void YamlEventReader::ReleaseEvent() {
  if (holding_) yaml_event_delete(event_.get());
  holding_ = false;
}

const yaml_event_t* YamlEventReader::Next() {
  ReleaseEvent();
  if (finished_) return nullptr;
  if (yaml_parser_parse(parser_.get(), event_.get()) == 0) {
    finished_ = true;
    return nullptr;
  }
  holding_ = true;
  switch (event_->type) {
    case YAML_SEQUENCE_START_EVENT:
    case YAML_MAPPING_START_EVENT:
      // Stopping here also stops the scanner, which reads only a bounded
      // stretch of text ahead of the events it has given.
      if (++depth_ > kMaxYamlNesting) {
        ReleaseEvent();
        finished_ = true;
        return nullptr;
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
  while (const yaml_event_t* event = reader.Next()) {
    if (event->type == YAML_STREAM_END_EVENT) return true;
  }
  return false;
}

}  // namespace corvel::utils
