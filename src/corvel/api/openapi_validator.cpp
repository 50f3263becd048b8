#include "corvel/api/openapi_validator.hpp"

#include <iostream>
#include <utility>

#include "corvel/api/bearer_token.hpp"
#include "corvel/api/endpoints.hpp"
#include "corvel/api/error_text.hpp"
#include "corvel/api/local_file.hpp"
#include "corvel/api/plain_request.hpp"
#include "corvel/api/record_decoder.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::api {

namespace {

using corvel::i18n::T;
using vantle::terminal::Colorize;
using vantle::terminal::ColorizeBold;

std::unexpected<ValidationFailure> NoVerdict(std::string message) {
  return std::unexpected(ValidationFailure{std::move(message), false});
}

std::unexpected<ValidationFailure> Invalid(std::string message) {
  return std::unexpected(ValidationFailure{std::move(message), true});
}

// A validation request that got no response: no verdict, and why.
std::unexpected<ValidationFailure> NoResponseVerdict(const RequestResult& result) {
  return std::unexpected(ValidationFailure{UnexpectedErrorText(result.errors), false, result.limitReached,
                                            result.refreshFailed ? ErrorListText(result.errors) : std::string()});
}

std::string InternalErrorText(const std::vector<std::string>& errors) {
  return T("InternalERROR", {{"ERROR", Colorize(ErrorListText(errors), vantle::terminal::White)}});
}

class openAPIValidator final : public OpenAPIValidator {
 public:
  openAPIValidator(vantle::http::Transport& transport, const std::string& vantleAPIURL, const std::string& org,
                   const std::string& token, RefreshFunc refreshFunc, const ClientSettings& settings)
      : transport_(transport),
        apiURL(getCorrectValidatorAPIURL(vantleAPIURL, org, GetRegionFromCfAPI(vantleAPIURL, settings.endpoints),
                                         settings.endpoints)),
        refreshFunction(std::move(refreshFunc)) {
    request = NewTokenWrapper(transport_, cleanTokenForOpenAPIValidator(token),
                              [this] { return refreshAndFormatToken(); });
  }

  std::string GetAPIURL() override { return apiURL; }
  void SetAPIURL(std::string url) override { apiURL = std::move(url); }

  ValidationOutcome ValidateOpenAPIDefinitionFromLocalHost(const std::string& rawSpec,
                                                           const std::string& contentType) override {
    models::OpenAPIValidatorResponse response;
    const auto result = request->PostWithExtraHeaders(apiURL + "/corvel/api/validate/raw",
                                                      RequestData::Text(rawSpec), DecoderFor(response),
                                                      {{"Content-Type", contentType}});
    if (!result.response) return NoResponseVerdict(result);
    return getErrorMessageFromValidateResponse(response, result);
  }

  ValidationOutcome ValidateOpenAPIDefinitionFromURL(const std::string& openAPIURL) override {
    models::OpenAPIValidatorResponse response;
    const auto result = request->Post(apiURL + "/corvel/api/validate", RequestData::None(), DecoderFor(response),
                                      {"url=" + openAPIURL});
    if (!result.response) return NoResponseVerdict(result);
    return getErrorMessageFromValidateResponse(response, result);
  }

  ValidationOutcome ValidateOpenAPIDefinitonFromFile(const std::string& filePath) override {
    auto content = ReadLocalFile(filePath);
    if (!content) {
      return NoVerdict(
          T("UnableRetrieveOpenAPIFrom_PATH_ERROR", {{"PATH", filePath}, {"ERROR", content.error().message}}));
    }
    return ValidateOpenAPIDefinitionFromDocument(RequestFile{std::move(*content), filePath});
  }

  ValidationOutcome ValidateOpenAPIDefinitionFromDocument(RequestFile document) override {
    models::OpenAPIValidatorResponse response;
    const auto result = request->PostWithFile(apiURL + "/corvel/api/validate/upload", RequestData::None(),
                                              DecoderFor(response), {}, std::move(document));
    if (!result.response) {
      std::cout << ErrorListText(result.errors) << std::endl;
      return NoResponseVerdict(result);
    }
    return getErrorMessageFromValidateResponse(response, result);
  }

  bool ValidateOpenAPIExistsAndValidate(const std::string& openAPIURL) override {
    return AnswersOK(transport_, openAPIURL) && ValidateOpenAPIDefinitionFromURL(openAPIURL).has_value();
  }

  vantle::Result<std::string> refreshAndFormatToken() override { return RefreshBearerToken(refreshFunction); }

 private:
  vantle::http::Transport& transport_;
  std::string apiURL;
  std::unique_ptr<TokenWrapper> request;
  RefreshFunc refreshFunction;
};

}  // namespace

ValidationOutcome getErrorMessageFromValidateResponse(const models::OpenAPIValidatorResponse& response,
                                                      const RequestResult& result) {
  const long status = result.response ? result.response->status : 0;
  if (status == 200 && response.Status == "PASS") return {};

  switch (status) {
    case 200: {
      auto text = T("STATUS_DETAILS",
                    {{"STATUS", vantle::terminal::BoldBlue(response.Status)},
                     {"DETAILS", ColorizeBold(PrintFormattedJSON(models::Encode(response.Details)),
                                              vantle::terminal::Red)}});
      // An answer that did not decode judged nothing, whatever its status said.
      if (!result.errors.empty()) return NoVerdict(std::move(text));
      return Invalid(std::move(text));
    }
    case 400: {
      models::CorvelParseError parseError;
      if (!models::Decode(result.body, parseError)) return NoVerdict(InternalErrorText(result.errors));
      return Invalid(T("CouldNotParseSpec_MESSAGE_ERRORS",
                       {{"MESSAGE", ColorizeBold(parseError.Message, vantle::terminal::Red)},
                        {"ERRORS", ParseErrorListText(parseError.Errors)}}));
    }
    case 500: {
      models::CorvelErrorResponse error;
      if (!models::Decode(result.body, error)) return NoVerdict(InternalErrorText(result.errors));
      return NoVerdict(T("MESSAGE", {{"MESSAGE", error.Message}}));
    }
    case 503: {
      models::CorvelErrorResponse error;
      if (!models::Decode(result.body, error)) return NoVerdict(InternalErrorText(result.errors));
      return NoVerdict(
          T("UnableToValidate_MESSAGE", {{"MESSAGE", ColorizeBold(error.Message, vantle::terminal::Red)}}));
    }
    default:
      return NoVerdict("An unexpected error occurred");
  }
}

std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(vantle::http::Transport& transport,
                                                      const std::string& vantleAPIURL, const std::string& org,
                                                      const std::string& token, RefreshFunc refreshFunc,
                                                      const ClientSettings& settings) {
  return std::make_unique<openAPIValidator>(transport, vantleAPIURL, org, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
