// What the developer service sends with an answer outside 200-299: the parse
// errors of the document on a 400, otherwise its error record. Both the
// validator and the generator keep it for the commands to word.
#pragma once

#include <optional>
#include <string_view>

#include "corvel/models/developer_service.hpp"

namespace corvel::api {

struct ErrorRecord {
  std::optional<models::CorvelParseError> parseErrors = {};     // a 400's, when it decoded
  std::optional<models::CorvelErrorResponse> serviceError = {};  // any other's, when it decoded
};

inline ErrorRecord ReadErrorRecord(long status, std::string_view body) {
  ErrorRecord record;
  if (status >= 200 && status <= 299) return record;
  if (status == 400) {
    if (models::CorvelParseError parseErrors; models::Decode(body, parseErrors)) record.parseErrors = parseErrors;
  } else if (models::CorvelErrorResponse error; models::Decode(body, error)) {
    record.serviceError = error;
  }
  return record;
}

}  // namespace corvel::api
