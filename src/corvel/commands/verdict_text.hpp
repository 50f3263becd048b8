// The words of a validation that did not end with "valid": the service's
// judgement with its details, or why there was none.
#pragma once

#include <string>

#include "corvel/api/openapi_validator.hpp"

namespace corvel::commands {

// Translated and coloured, ready to show.
std::string VerdictText(const api::Verdict& verdict);

}  // namespace corvel::commands
