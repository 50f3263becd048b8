// The validator client: asks the developer service whether an OpenAPI document is
// fit for SDK generation, uploaded, at a URL or as the text a local server served.
// It returns what the service said as a record; the commands word it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/document.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "corvel/models/developer_service.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

// What the developer service said of a document, or why it said nothing.
struct Verdict {
  long status = 0;  // the answer's HTTP status; 0 when none came
  models::OpenAPIValidatorResponse answer = {};             // the record of a 200
  // The error record of an answer outside 200-299 (error_record.hpp).
  std::optional<models::CorvelParseError> parseErrors = {};
  std::optional<models::CorvelErrorResponse> serviceError = {};
  // Without an answer, why none came; with one, what did not decode.
  std::vector<std::string> errors = {};
  bool limitReached = false;   // no answer because a limit ended the request
  bool refreshFailed = false;  // no answer because the token refresh failed

  bool Valid() const { return status == 200 && answer.Status == "PASS"; }
  // Whether the service judged the document, valid or not. A validation
  // without a judgement (no answer, a service error, an answer that does not
  // decode) says nothing of the document.
  bool Judged() const;
};

class OpenAPIValidator {
 public:
  virtual ~OpenAPIValidator() = default;

  // The service's base URL, as the endpoint rules chose it.
  virtual std::string GetAPIURL() = 0;
  // An uploaded file's buffer becomes the request's body, so a large one is
  // never copied.
  virtual Verdict Validate(Document document) = 0;
};

// `vantleAPIURL` is the host's API endpoint, `org` the current organisation's
// name, `token` the Authorization value and `refreshFunc` the host's refresh.
std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(vantle::http::Transport& transport,
                                                      const std::string& vantleAPIURL, const std::string& org,
                                                      const std::string& token, RefreshFunc refreshFunc,
                                                      const ClientSettings& settings);

// The verdict of a validation request: `answer` is the record decoded from its
// answer, `result` what the wrapper returned.
Verdict ReadVerdict(models::OpenAPIValidatorResponse answer, const RequestResult& result);

}  // namespace corvel::api
