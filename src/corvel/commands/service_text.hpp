// The words of what the developer service said: a validation that did not end
// with "valid", and a failed step of an SDK generation (the service's refusal,
// the job's end, or what went wrong with its archive).
#pragma once

#include <string>
#include <vector>

#include "corvel/api/generation_failure.hpp"
#include "corvel/api/openapi_validator.hpp"

namespace corvel::commands {

// Each is translated and coloured, ready to show.
std::string VerdictText(const api::Verdict& verdict);
std::string GenerationFailureText(const api::GenerationFailure& failure);

// The "unexpected error" message naming `errors`, a request's reasons, in red.
std::string UnexpectedErrorText(const std::vector<std::string>& errors);

}  // namespace corvel::commands
