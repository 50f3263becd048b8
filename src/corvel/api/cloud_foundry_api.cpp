#include "corvel/api/cloud_foundry_api.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvel/api/endpoints.hpp"
#include "corvel/api/error_text.hpp"
#include "corvel/api/record_decoder.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/http/url.hpp"

namespace corvel::api {

namespace {

using vantle::http::PathEscape;

constexpr std::string_view kSpecVariable = "OPENAPI_SPEC";

// An environment answer is an error when the request failed or when the body is
// a Cloud Foundry error record, which always names its "error_code".
bool IsErrorAnswer(const RequestResult& result) {
  if (!result.errors.empty()) return true;
  const auto parsed = vantle::json::Parse(result.body);
  return parsed && parsed->is_object() && parsed->contains("error_code");
}

// What went wrong with a request whose answer should be a page of records: the
// wrapper's errors, or an answer outside 200-299. Cloud Foundry sends a refused
// token or a missing space with an error record that decodes as an empty page,
// which would read as a space without apps; its description is the message.
std::vector<std::string> PageErrors(const RequestResult& result) {
  if (!result.errors.empty()) return result.errors;
  if (!result.response || (result.response->status >= 200 && result.response->status <= 299)) return {};
  models::CFEnvErrorResponse record;
  if (models::Decode(result.body, record) && !record.Description.empty()) return {record.Description};
  return {"HTTP " + std::to_string(result.response->status)};
}

// The text under OPENAPI_SPEC; a value that is not text counts as unset.
std::string SpecPath(const models::JSONMap& environment) {
  if (!environment.is_object()) return {};
  const auto entry = environment.find(std::string(kSpecVariable));
  if (entry == environment.end() || !entry->is_string()) return {};
  return entry->get<std::string>();
}

class CloudFoundryClient final : public CloudFoundryAPI {
 public:
  CloudFoundryClient(vantle::http::Transport& transport, const std::string& vtAPI, const std::string& token,
                     RefreshFunc refreshFunc, const ClientSettings& settings)
      : apiURL(GetCorrectCloudFoundryAPIURL(vtAPI, GetRegionFromCfAPI(vtAPI, settings.endpoints), settings.endpoints)),
        request(NewTokenWrapper(transport, token, std::move(refreshFunc))),
        urlProtocol(settings.routesOverHTTP ? "http://" : "https://") {}

  std::string GetAPIURL() override { return apiURL; }

  vantle::Result<std::optional<std::string>> GetSpaceGUID(const std::string& api, const std::string& space,
                                                          const std::string& userGUID) override {
    models::GetSpaceGUIDResponse spaces;
    const auto result = request->Send(
        {.url = api + "/v2/users/" + PathEscape(userGUID) + "/spaces", .decoder = DecoderFor(spaces)});
    if (const auto errors = PageErrors(result); !errors.empty()) return vantle::Fail(ErrorListText(errors));
    for (const auto& resource : spaces.Resources) {
      if (resource.Entity.Name == space) return resource.Metadata.GUID;
    }
    return std::nullopt;
  }

  vantle::Status WalkApps(const std::string& spaceGUID, const AppsPageHandler& onPage) override {
    std::string next = "/v2/spaces/" + PathEscape(spaceGUID) + "/apps";
    std::set<std::string> seen;
    do {
      models::CloudFoundryAppsAPIResponse page;
      const auto result = request->Send({.url = apiURL + next, .decoder = DecoderFor(page)});
      if (const auto errors = PageErrors(result); !errors.empty()) return vantle::Fail(ErrorListText(errors));
      onPage(page);
      next = page.NextURL;
    } while (next.starts_with("/v2/") && seen.insert(next).second);
    return {};
  }

  vantle::Result<std::optional<models::CFAppsResource>> FindApp(const std::string& appName,
                                                                const std::string& spaceGUID) override {
    std::optional<models::CFAppsResource> found;
    auto walked = WalkApps(spaceGUID, [&](const models::CloudFoundryAppsAPIResponse& page) {
      for (const auto& app : page.Resources) {
        if (!found && app.Entity.Name == appName) found = app;
      }
    });
    if (!walked) return std::unexpected(walked.error());
    return found;
  }

  AppDocument GetAppDocument(const models::CFAppsResource& app) override {
    models::CFEnvResponse env;
    const auto result = request->Send(
        {.url = apiURL + "/v2/apps/" + PathEscape(app.Metadata.GUID) + "/env", .decoder = DecoderFor(env)});
    if (IsErrorAnswer(result)) {
      AppDocument unreadable{.kind = AppDocument::Kind::Unreadable, .refreshFailed = result.refreshFailed};
      if (models::CFEnvErrorResponse error; models::Decode(result.body, error)) {
        unreadable.errorDescription = std::move(error.Description);
      } else {
        // Without an answer there is no body to show; the errors say what happened.
        unreadable.errorDetails = result.response ? BodyExcerpt(result.body) : ErrorListText(result.errors);
      }
      return unreadable;
    }
    const auto& routes = env.ApplicationEnv.VCAPApplication.ApplicationURIs;
    if (routes.empty()) return AppDocument{.kind = AppDocument::Kind::NoRoute};
    const std::string specPath = SpecPath(env.EnvironmentJSON);
    if (specPath.empty()) return AppDocument{.kind = AppDocument::Kind::NoSpecVariable};
    return AppDocument{.kind = AppDocument::Kind::URL, .url = urlProtocol + routes.front() + specPath};
  }

 private:
  const std::string apiURL;
  std::unique_ptr<TokenWrapper> request;
  const std::string urlProtocol;  // applications' routes are reached over https, or http as the settings say
};

}  // namespace

std::unique_ptr<CloudFoundryAPI> NewCloudFoundryAPI(vantle::http::Transport& transport, const std::string& vtAPI,
                                                    const std::string& token, RefreshFunc refreshFunc,
                                                    const ClientSettings& settings) {
  return std::make_unique<CloudFoundryClient>(transport, vtAPI, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
