#include "corvel/api/openapi_validator.hpp"

#include <utility>

#include "corvel/api/bearer_token.hpp"
#include "corvel/api/endpoints.hpp"
#include "corvel/api/record_decoder.hpp"

namespace corvel::api {

namespace {

class openAPIValidator final : public OpenAPIValidator {
 public:
  openAPIValidator(vantle::http::Transport& transport, const std::string& vantleAPIURL, const std::string& org,
                   const std::string& token, RefreshFunc refreshFunc, const ClientSettings& settings)
      : apiURL(getCorrectValidatorAPIURL(vantleAPIURL, org, GetRegionFromCfAPI(vantleAPIURL, settings.endpoints),
                                         settings.endpoints)),
        refreshFunction(std::move(refreshFunc)) {
    request = NewTokenWrapper(transport, cleanTokenForOpenAPIValidator(token),
                              [this] { return RefreshBearerToken(refreshFunction); });
  }

  std::string GetAPIURL() override { return apiURL; }
  void SetAPIURL(std::string url) override { apiURL = std::move(url); }

  Verdict ValidateOpenAPIDefinitionFromLocalHost(const std::string& rawSpec, const std::string& contentType) override {
    models::OpenAPIValidatorResponse response;
    const auto result = request->PostWithExtraHeaders(apiURL + "/corvel/api/validate/raw",
                                                      RequestData::Text(rawSpec), DecoderFor(response),
                                                      {{"Content-Type", contentType}});
    return ReadVerdict(std::move(response), result);
  }

  Verdict ValidateOpenAPIDefinitionFromURL(const std::string& openAPIURL) override {
    models::OpenAPIValidatorResponse response;
    const auto result = request->Post(apiURL + "/corvel/api/validate", RequestData::None(), DecoderFor(response),
                                      {"url=" + openAPIURL});
    return ReadVerdict(std::move(response), result);
  }

  Verdict ValidateOpenAPIDefinitionFromDocument(RequestFile document) override {
    models::OpenAPIValidatorResponse response;
    const auto result = request->PostWithFile(apiURL + "/corvel/api/validate/upload", RequestData::None(),
                                              DecoderFor(response), {}, std::move(document));
    return ReadVerdict(std::move(response), result);
  }

 private:
  std::string apiURL;
  std::unique_ptr<TokenWrapper> request;
  RefreshFunc refreshFunction;
};

}  // namespace

bool Verdict::Judged() const {
  if (status == 200) return Valid() || errors.empty();
  return status == 400 && parseErrors.has_value();
}

Verdict ReadVerdict(models::OpenAPIValidatorResponse answer, const RequestResult& result) {
  Verdict verdict{.errors = result.errors};
  if (!result.response) {
    verdict.limitReached = result.limitReached;
    verdict.refreshFailed = result.refreshFailed;
    return verdict;
  }
  verdict.status = result.response->status;
  verdict.answer = std::move(answer);
  if (verdict.status == 400) {
    models::CorvelParseError parseErrors;
    if (models::Decode(result.body, parseErrors)) verdict.parseErrors = std::move(parseErrors);
  } else if (verdict.status == 500 || verdict.status == 503) {
    models::CorvelErrorResponse serviceError;
    if (models::Decode(result.body, serviceError)) verdict.serviceError = std::move(serviceError);
  }
  return verdict;
}

std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(vantle::http::Transport& transport,
                                                      const std::string& vantleAPIURL, const std::string& org,
                                                      const std::string& token, RefreshFunc refreshFunc,
                                                      const ClientSettings& settings) {
  return std::make_unique<openAPIValidator>(transport, vantleAPIURL, org, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
