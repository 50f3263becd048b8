// Reading YAML with a bound on nesting. libyaml's scanner slows down with the
// square of the nesting depth of flow collections, so every reader of YAML text
// in corvel goes through here and stops at kMaxYamlNesting levels: any text is
// then judged in time linear in its size. Real documents nest a few dozen levels.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

typedef struct yaml_event_s yaml_event_t;
typedef struct yaml_parser_s yaml_parser_t;

namespace corvel::utils {

inline constexpr std::size_t kMaxYamlNesting = 1000;

// The events of one YAML text, in order. A text whose collections nest deeper
// than kMaxYamlNesting is refused as if it were not YAML.
class YamlEventReader {
 public:
  explicit YamlEventReader(std::string_view text);
  ~YamlEventReader();
  YamlEventReader(const YamlEventReader&) = delete;
  YamlEventReader& operator=(const YamlEventReader&) = delete;

  // The next event, valid until the next call; null when the text is not YAML
  // or nests too deep (every later call gives null too). After the stream's end
  // event, null as well.
  const yaml_event_t* Next();

 private:
  void ReleaseEvent();

  std::unique_ptr<yaml_parser_t> parser_;
  std::unique_ptr<yaml_event_t> event_;
  bool ready_ = false;     // parser_ initialised
  bool holding_ = false;   // event_ holds an event to delete
  bool finished_ = false;  // error, too deep, or past the end
  std::size_t depth_ = 0;
};

// True when `text` reads as a YAML stream whose collections nest no deeper than
// kMaxYamlNesting. For a caller about to hand the text to yaml_parser_load,
// which has no bound of its own.
bool YamlNestingWithinBound(std::string_view text);

}  // namespace corvel::utils
