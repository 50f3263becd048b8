// The validator client: asks the developer service whether an OpenAPI document is
// fit for SDK generation, from a local file, a URL or the document's text.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "corvel/models/developer_service.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

// Why a validation did not end with "valid". `message` is ready to show.
// `verdict` tells a judgement of the service that the document is invalid from
// a validation that got no judgement at all (unreadable file, no answer, a
// service error, an answer that does not decode).
struct ValidationFailure {
  std::string message;
  bool verdict = false;
  bool limitReached = false;  // no answer because a limit ended the request
  // When a failed token refresh ended the request: the refresh's own text.
  std::string refreshFailure = {};

  const std::string& what() const { return message; }
};

// Nothing when the document is valid.
using ValidationOutcome = std::expected<void, ValidationFailure>;

class OpenAPIValidator {
 public:
  virtual ~OpenAPIValidator() = default;

  virtual std::string GetAPIURL() = 0;
  virtual void SetAPIURL(std::string url) = 0;
  virtual ValidationOutcome ValidateOpenAPIDefinitionFromLocalHost(const std::string& rawSpec,
                                                                   const std::string& contentType) = 0;
  virtual ValidationOutcome ValidateOpenAPIDefinitionFromURL(const std::string& openAPIURL) = 0;
  virtual ValidationOutcome ValidateOpenAPIDefinitonFromFile(const std::string& filePath) = 0;
  // Uploads `document` as the file upload above does, without reading a file
  // (a bundled document, sent under the name the user typed). The document's
  // buffer becomes the request's body, so a large one is never copied.
  virtual ValidationOutcome ValidateOpenAPIDefinitionFromDocument(RequestFile document) = 0;
  // True only when the document answers a plain GET with 200 and is valid.
  virtual bool ValidateOpenAPIExistsAndValidate(const std::string& openAPIURL) = 0;
  virtual vantle::Result<std::string> refreshAndFormatToken() = 0;
};

// `vantleAPIURL` is the host's API endpoint, `org` the current organisation's
// name, `token` the Authorization value and `refreshFunc` the host's refresh.
std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(vantle::http::Transport& transport,
                                                      const std::string& vantleAPIURL, const std::string& org,
                                                      const std::string& token, RefreshFunc refreshFunc,
                                                      const ClientSettings& settings);

// The outcome of a validation answer that arrived: `response` is the record
// decoded from it, `result` what the wrapper returned.
ValidationOutcome getErrorMessageFromValidateResponse(const models::OpenAPIValidatorResponse& response,
                                                      const RequestResult& result);

}  // namespace corvel::api
