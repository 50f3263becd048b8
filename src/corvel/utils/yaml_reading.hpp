// Reading YAML with a bound on nesting. libyaml's scanner slows down with the
// square of the nesting depth of flow collections, so every reader of YAML text
// in corvel goes through here and stops at kMaxYamlNesting levels: any text is
// then judged in time linear in its size. Real documents nest a few dozen levels.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "hostlib/common/error.hpp"

typedef struct yaml_event_s yaml_event_t;
typedef struct yaml_parser_s yaml_parser_t;

namespace corvel::utils {

inline constexpr std::size_t kMaxYamlNesting = 1000;

// The events of one YAML text, in order, for the format sniffing and the
// bundler's reader alike.
class YamlEventReader {
 public:
  explicit YamlEventReader(std::string_view text);
  ~YamlEventReader();
  YamlEventReader(const YamlEventReader&) = delete;
  YamlEventReader& operator=(const YamlEventReader&) = delete;

  // The next event, valid until the next call; null after the stream's end
  // event. Fails where the text stops being YAML ("line 1, column 5: mapping
  // values are not allowed in this context"), and at the start of a collection
  // nested deeper than kMaxYamlNesting ("nested deeper than 1000 levels"),
  // without handing that start out. Every later call fails the same way.
  vantle::Result<const yaml_event_t*> Next();

  // Whether the failure is the nesting bound's.
  bool TooDeep() const { return tooDeep_; }

 private:
  void ReleaseEvent();
  vantle::Error Problem() const;

  std::unique_ptr<yaml_parser_t> parser_;
  std::unique_ptr<yaml_event_t> event_;
  bool ready_ = false;     // parser_ initialised
  bool holding_ = false;   // event_ holds an event to delete
  bool finished_ = false;  // past the end
  bool tooDeep_ = false;
  std::optional<vantle::Error> failure_;
  std::size_t depth_ = 0;
};

// True when `text` reads as a YAML stream whose collections nest no deeper than
// kMaxYamlNesting. For a caller about to hand the text to yaml_parser_load,
// which has no bound of its own.
bool YamlNestingWithinBound(std::string_view text);

}  // namespace corvel::utils
