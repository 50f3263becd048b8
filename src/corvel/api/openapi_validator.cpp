/*
 * Sends an OpenAPI document to the developer service and turns the answer into a Verdict. Validate
 * picks one of three endpoints by the kind of document, and the token wrapper sends the request
 * and decodes the body into a local record. ReadVerdict then joins that record with the status,
 * the errors and the error record read from the same body.
 */
#include "corvel/api/openapi_validator.hpp"

#include <utility>
#include <variant>

#include "corvel/api/bearer_token.hpp"
#include "corvel/api/endpoints.hpp"
#include "corvel/api/error_record.hpp"
#include "corvel/api/record_decoder.hpp"

namespace corvel::api {

namespace {

class ValidatorClient final : public OpenAPIValidator {
 public:
  ValidatorClient(vantle::http::Transport& transport, const std::string& vantleAPIURL, const std::string& org,
                  const std::string& token, RefreshFunc refreshFunc, const ClientSettings& settings)
      : apiURL(GetCorrectValidatorAPIURL(vantleAPIURL, org, GetRegionFromCfAPI(vantleAPIURL, settings.endpoints),
                                         settings.endpoints)),
        request(NewBearerTokenWrapper(transport, token, std::move(refreshFunc))) {}

  std::string GetAPIURL() override { return apiURL; }

  Verdict Validate(Document document) override {
    // The decoder passed to Send keeps a reference to this record, so it has to live until Send
    // returns.
    models::OpenAPIValidatorResponse response;
    const RequestResult result = std::visit(
        Overloaded{
            [&](RequestFile& file) {
              // The visit works on the by-value parameter, so the file's buffer can be moved out;
              // `document` is spent afterwards.
              return request->Send({.method = "POST",
                                    .url = apiURL + "/corvel/api/validate/upload",
                                    .file = std::move(file),
                                    .decoder = DecoderFor(response)});
            },
            [&](const DocumentURL& url) {
              // The wrapper splits this text at its first '=', so a URL with its own stays whole:
              // "url=x?a=b" gives the value "x?a=b", which is then percent-encoded.
              return request->Send({.method = "POST",
                                    .url = apiURL + "/corvel/api/validate",
                                    .query = {"url=" + url.url},
                                    .decoder = DecoderFor(response)});
            },
            [&](const ServedDocument& served) {
              // The wrapper sets no Content-Type for a text, as it does for a JSON record, so the
              // served one is passed on.
              return request->Send({.method = "POST",
                                    .url = apiURL + "/corvel/api/validate/raw",
                                    .headers = {{"Content-Type", served.contentType}},
                                    .data = RequestData::Text(served.text),
                                    .decoder = DecoderFor(response)});
            },
        },
        document);
    return ReadVerdict(std::move(response), result);
  }

 private:
  const std::string apiURL;
  std::unique_ptr<TokenWrapper> request;
};

}  // namespace

// A 200 counts when it says PASS or left no errors, so a decoded refusal is a judgement and an
// undecodable body is not. A 400 counts only with parse errors; status 0 never does.
bool Verdict::Judged() const {
  if (status == 200) return Valid() || errors.empty();
  return status == 400 && parseErrors.has_value();
}

Verdict ReadVerdict(models::OpenAPIValidatorResponse answer, const RequestResult& result) {
  Verdict verdict{.errors = result.errors};
  // Without a response the status stays 0 and the records stay empty; only the errors and the two
  // flags tell why.
  if (!result.response) {
    verdict.limitReached = result.limitReached;
    verdict.refreshFailed = result.refreshFailed;
    return verdict;
  }
  verdict.status = result.response->status;
  verdict.answer = std::move(answer);
  ErrorRecord record = ReadErrorRecord(verdict.status, result.body);
  verdict.parseErrors = std::move(record.parseErrors);
  verdict.serviceError = std::move(record.serviceError);
  return verdict;
}

std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(vantle::http::Transport& transport,
                                                      const std::string& vantleAPIURL, const std::string& org,
                                                      const std::string& token, RefreshFunc refreshFunc,
                                                      const ClientSettings& settings) {
  return std::make_unique<ValidatorClient>(transport, vantleAPIURL, org, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
