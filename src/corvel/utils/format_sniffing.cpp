#include "corvel/utils/format_sniffing.hpp"

#include <yaml.h>

#include <nlohmann/json.hpp>

namespace corvel::utils {

bool IsJSON(std::string_view openAPI) {
  // The parser takes a NUL byte for the end of the text; raw NUL is never JSON.
  if (openAPI.find('\0') != std::string_view::npos) return false;
  return nlohmann::json::accept(openAPI.begin(), openAPI.end());
}

bool IsYaml(std::string_view openAPI) {
  yaml_parser_t parser;
  if (yaml_parser_initialize(&parser) == 0) return false;
  // The parser wants a real pointer even for the empty text.
  static constexpr unsigned char nothing[1] = {0};
  const unsigned char* input =
      openAPI.empty() ? nothing : reinterpret_cast<const unsigned char*>(openAPI.data());
  yaml_parser_set_input_string(&parser, input, openAPI.size());
  // Loading each document also catches what the event stream alone lets
  // through, such as an alias to an anchor that was never defined. Aliases stay
  // references in the loaded tree; nothing is expanded.
  bool accepted = false;
  for (;;) {
    yaml_document_t document;
    if (yaml_parser_load(&parser, &document) == 0) break;
    const bool endOfStream = yaml_document_get_root_node(&document) == nullptr;
    yaml_document_delete(&document);
    if (endOfStream) {
      accepted = true;
      break;
    }
  }
  yaml_parser_delete(&parser);
  return accepted;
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
