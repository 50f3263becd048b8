// Turns the text of an OpenAPI document, JSON or YAML, into a JSON tree; a
// text that is neither, or whose top level is not an object, is refused.
#pragma once

#include <string_view>

#include "hostlib/common/error.hpp"
#include "json_text.hpp"

namespace corvel::devservice {

enum class DocumentFormat { Json, Yaml };

// What the sender declared: a JSON or YAML media type, or nothing usable.
enum class FormatHint { Unknown, Json, Yaml };

struct ParsedDocument {
  Json tree;
  DocumentFormat format = DocumentFormat::Json;
};

FormatHint HintFromContentType(std::string_view contentType);

vantle::Result<ParsedDocument> ParseDocument(std::string_view text, FormatHint hint = FormatHint::Unknown);

}  // namespace corvel::devservice
