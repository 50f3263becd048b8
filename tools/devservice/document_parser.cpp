/*
 * Picks the reader for a document's text from the declared format, or from its first visible
 * character when nothing was declared, and turns the result into a JSON tree. HintFromContentType
 * supplies the hint and ParseDocument does the rest; both readers end in RequireObject, so a list
 * or a bare number is refused in either format.
 */
#include "document_parser.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "yaml_reader.hpp"

namespace corvel::devservice {
namespace {

bool LooksLikeJson(std::string_view text) {
  const auto first = std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
  return first != text.end() && (*first == '{' || *first == '[');
}

vantle::Result<ParsedDocument> RequireObject(Json tree, DocumentFormat format) {
  if (!tree.is_object()) {
    return vantle::Fail("the document is not a JSON or YAML object", vantle::ErrorKind::Decode);
  }
  return ParsedDocument{std::move(tree), format};
}

}  // namespace

FormatHint HintFromContentType(std::string_view contentType) {
  std::string lower(contentType);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("json") != std::string::npos) return FormatHint::Json;
  if (lower.find("yaml") != std::string::npos || lower.find("yml") != std::string::npos) return FormatHint::Yaml;
  return FormatHint::Unknown;
}

vantle::Result<ParsedDocument> ParseDocument(std::string_view text, FormatHint hint) {
  // all_of is true for an empty range, so this catches empty text as well as blank text.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
    return vantle::Fail("the document is empty", vantle::ErrorKind::Decode);
  }
  // Undeclared text such as {a: 1} looks like JSON but fails as JSON, so it goes on to the YAML
  // reader. The JSON message is kept because it is the one reported when both readers fail.
  std::string jsonProblem;
  if (hint == FormatHint::Json || (hint == FormatHint::Unknown && LooksLikeJson(text))) {
    auto tree = ParseJson(text);
    if (tree) return RequireObject(std::move(*tree), DocumentFormat::Json);
    jsonProblem = "invalid JSON: " + tree.error().message;
    if (hint == FormatHint::Json) return vantle::Fail(std::move(jsonProblem), vantle::ErrorKind::Decode);
  }
  // JSON is a subset of YAML, so a YAML reading is the last word on any text.
  auto tree = ReadYaml(text);
  if (!tree) {
    if (!jsonProblem.empty()) return vantle::Fail(std::move(jsonProblem), vantle::ErrorKind::Decode);
    return vantle::Fail("invalid YAML: " + tree.error().message, vantle::ErrorKind::Decode);
  }
  return RequireObject(std::move(*tree), DocumentFormat::Yaml);
}

}  // namespace corvel::devservice
