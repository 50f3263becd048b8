// Structural check of OpenAPI 2.0 and 3.x documents: version field, info,
// paths, operations and their responses and parameters.
#pragma once

#include <string>
#include <vector>

#include "json_text.hpp"

namespace corvel::devservice {

struct ValidationIssue {
  std::string path;     // JSON pointer of the offending value ("" is the whole document)
  std::string keyword;  // the rule it breaks: "required", "type", "pattern", ...
  std::string message;
};

struct ValidationReport {
  std::vector<ValidationIssue> errors;
  std::vector<ValidationIssue> warnings;

  bool Passed() const { return errors.empty(); }
};

ValidationReport ValidateOpenAPI(const Json& document);

// The report as the developer service answers it: {"errors": [...], "warnings": [...]}.
Json ReportDetails(const ValidationReport& report);

// One line per error, "path: message", for job status messages.
std::vector<std::string> ErrorLines(const ValidationReport& report);

// "/" and "~" escaped as a JSON pointer token.
std::string PointerToken(const std::string& key);

}  // namespace corvel::devservice
