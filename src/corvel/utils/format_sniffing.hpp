// Format sniffing: whether a document text is JSON or YAML, and the Content-Type
// a document is sent with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::utils {

inline constexpr std::string_view JSONContentType = "application/json";
inline constexpr std::string_view YAMLContentType = "text/x-yaml; charset=utf-8";

// True when `openAPI` is exactly one JSON value, optionally surrounded by white
// space. The empty text is not JSON, nor is a text that starts with a byte
// order mark (which is no white space).
bool IsJSON(std::string_view openAPI);

// True when the YAML parser reads `openAPI` as a stream of documents without an
// error. A line of plain words is a YAML scalar and the empty text an empty stream.
// A text nesting deeper than kMaxYamlNesting levels is not taken for YAML.
bool IsYaml(std::string_view openAPI);

// The Content-Type of a document fetched from `location`: the location's
// extension decides first (".json", then ".yaml" or ".yml"), then the content.
// Empty when the text is neither JSON nor YAML.
std::optional<std::string> ContentTypeFor(std::string_view location, std::string_view document);

}  // namespace corvel::utils
