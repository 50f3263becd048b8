#include "corvel/utils/format_sniffing.hpp"

#include <yaml.h>

#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "corvel/utils/yaml_reading.hpp"

namespace corvel::utils {

bool IsJSON(std::string_view openAPI) {
  // The parser takes a NUL byte for the end of the text; raw NUL is never JSON.
  if (openAPI.find('\0') != std::string_view::npos) return false;
  // The parser skips a leading byte order mark, but only white space may
  // surround a JSON value: such a text is left to the YAML reader.
  if (openAPI.starts_with("\xEF\xBB\xBF")) return false;
  return nlohmann::json::accept(openAPI.begin(), openAPI.end());
}

bool IsYaml(std::string_view openAPI) {
  // Read as events, not loaded as documents: an anchor may be defined again
  // (the later definition counts from there on), and aliases stay unexpanded.
  // An alias must name an anchor defined earlier in its own document.
  YamlEventReader reader(openAPI);
  std::unordered_set<std::string> anchors;
  const auto define = [&](const yaml_char_t* anchor) {
    if (anchor != nullptr) anchors.emplace(reinterpret_cast<const char*>(anchor));
  };
  for (;;) {
    const auto next = reader.Next();
    if (!next) return false;
    const yaml_event_t* event = *next;
    switch (event->type) {
      case YAML_STREAM_END_EVENT:
        return true;
      case YAML_DOCUMENT_START_EVENT:
        anchors.clear();
        break;
      case YAML_ALIAS_EVENT:
        if (!anchors.contains(reinterpret_cast<const char*>(event->data.alias.anchor))) return false;
        break;
      case YAML_SCALAR_EVENT:
        define(event->data.scalar.anchor);
        break;
      case YAML_SEQUENCE_START_EVENT:
        define(event->data.sequence_start.anchor);
        break;
      case YAML_MAPPING_START_EVENT:
        define(event->data.mapping_start.anchor);
        break;
      default:
        break;
    }
  }
}

std::optional<std::string> ContentTypeFor(std::string_view location, std::string_view document) {
  if (location.find(".json") != std::string_view::npos || IsJSON(document)) return std::string(JSONContentType);
  if (location.find(".yaml") != std::string_view::npos || location.find(".yml") != std::string_view::npos ||
      IsYaml(document)) {
    return std::string(YAMLContentType);
  }
  return std::nullopt;
}

}  // namespace corvel::utils
