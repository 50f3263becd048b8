#include "corvel/api/cloud_foundry_api.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <ostream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvel/api/endpoints.hpp"
#include "corvel/api/error_text.hpp"
#include "corvel/api/plain_request.hpp"
#include "corvel/api/record_decoder.hpp"
#include "corvel/api/task_pool.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/http/url.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::api {

namespace {

using corvel::i18n::T;
using vantle::http::PathEscape;
using vantle::terminal::Colorize;
using vantle::terminal::ColorizeBold;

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

class cloudFoundryAPI final : public CloudFoundryAPI {
 public:
  cloudFoundryAPI(vantle::http::Transport& transport, const std::string& vtAPI, OpenAPIValidator& validator,
                  const std::string& token, RefreshFunc refreshFunc, const ClientSettings& settings)
      : transport_(transport),
        apiURL(getCorrectCloudFoundryAPIURL(vtAPI, GetRegionFromCfAPI(vtAPI, settings.endpoints), settings.endpoints)),
        validator(validator),
        request(NewTokenWrapper(transport, token, std::move(refreshFunc))),
        urlProtocol(settings.routesOverHTTP ? "http://" : "https://") {}

  void DisableHTTP() override { urlProtocol = "https://"; }
  void EnableHTTP() override { urlProtocol = "http://"; }
  std::string GetAPIURL() override { return apiURL; }
  void SetAPIURL(std::string url) override { apiURL = std::move(url); }

  vantle::Result<std::string> GetAppsOpenAPIURL(const std::string& appName, const std::string& spaceGUID) override {
    auto apps = FetchApps(spaceGUID);
    if (!apps) return std::unexpected(apps.error());
    for (const auto& app : apps->Resources) {
      if (app.Entity.Name == appName) return getOpenAPIEndpoint(app, apiURL);
    }
    return vantle::Fail(ColorizeBold(T("AppDNE_APP", {{"APP", appName}}), vantle::terminal::Red));
  }

  vantle::Result<std::string> GetSpaceGUIDFromUserGUID(const std::string& api, const std::string& space,
                                                       const std::string& userGUID, const std::string& org) override {
    models::GetSpaceGUIDResponse spaces;
    const auto result = request->Get(api + "/v2/users/" + PathEscape(userGUID) + "/spaces", DecoderFor(spaces));
    if (const auto errors = PageErrors(result); !errors.empty()) {
      return vantle::Fail(T("UnableToGetGUID_SPACE_ERROR",
                            {{"SPACE", vantle::terminal::BoldBlue(space)},
                             {"ERROR", Colorize(ErrorListText(errors), vantle::terminal::White)}}));
    }
    for (const auto& resource : spaces.Resources) {
      if (resource.Entity.Name == space) return resource.Metadata.GUID;
    }
    return vantle::Fail(T("SpaceNotInOrg_SPACE_ORG", {{"SPACE", vantle::terminal::BoldBlue(space)},
                                                      {"ORG", vantle::terminal::BoldBlue(org)}}));
  }

  vantle::Result<TablePtr> GetValidatedAppsWithURLs(const std::string& spaceGUID, std::ostream& out) override {
    return ValidatedApps(spaceGUID, true, out);
  }

  vantle::Result<TablePtr> GetValidatedAppsWithoutURLs(const std::string& spaceGUID, std::ostream& out) override {
    return ValidatedApps(spaceGUID, false, out);
  }

  vantle::Result<std::string> getOpenAPIEndpoint(const models::CFAppsResource& app,
                                                 const std::string& apiURL) override {
    return DocumentEndpoint(app, apiURL, nullptr);
  }

  vantle::Result<TablePtr> prettyPrintAppsWithURLs(OpenAPIValidator& validator,
                                                   const std::vector<models::CFAppsResource>& apps,
                                                   const std::string& apiURL, std::ostream& out) override {
    return BuildTable(validator, apps, apiURL, true, out);
  }

  vantle::Result<TablePtr> prettyPrintAppsWithoutURLs(OpenAPIValidator& validator,
                                                      const std::vector<models::CFAppsResource>& apps,
                                                      const std::string& apiURL, std::ostream& out) override {
    return BuildTable(validator, apps, apiURL, false, out);
  }

 private:
  // The URL of `app`'s document from its environment, or the text that
  // stands for it (no route, no OPENAPI_SPEC), or why the environment could
  // not be read. When a failed token refresh ended the request,
  // `refreshFailure` (if given) receives the refresh's own text.
  vantle::Result<std::string> DocumentEndpoint(const models::CFAppsResource& app, const std::string& apiURL,
                                               std::string* refreshFailure) {
    models::CFEnvResponse env;
    const auto result = request->Get(apiURL + "/v2/apps/" + PathEscape(app.Metadata.GUID) + "/env", DecoderFor(env));
    if (result.refreshFailed && refreshFailure != nullptr) *refreshFailure = ErrorListText(result.errors);
    if (IsErrorAnswer(result)) {
      models::CFEnvErrorResponse error;
      if (!models::Decode(result.body, error)) {
        // Without an answer there is no body to show; the errors say what happened.
        const std::string details = result.response ? BodyExcerpt(result.body) : ErrorListText(result.errors);
        return vantle::Fail(T("CouldNotGetAppsSpec_APPNAME_ERROR",
                              {{"APPNAME", Colorize(app.Entity.Name, vantle::terminal::Blue)},
                               {"ERROR", ColorizeBold(details, vantle::terminal::Red)}}));
      }
      return vantle::Fail(ColorizeBold(error.Description, vantle::terminal::Red));
    }

    const auto& routes = env.ApplicationEnv.VCAPApplication.ApplicationURIs;
    const auto specPath = SpecPath(env.EnvironmentJSON);
    if (routes.empty() || specPath.empty()) {
      return T("EnvNotSet_ENV", {{"ENV", vantle::terminal::BoldBlue(kSpecVariable)}});
    }
    const std::string url = urlProtocol + routes.front() + specPath;
    if (isValidEndpoint(url)) return url;
    return T("{{.OPENAPIENDPOINT}}", {{"OPENAPIENDPOINT", Colorize(url, vantle::terminal::Red)}});
  }

  // Whether the document answers a plain GET, sent without the user's token.
  bool isValidEndpoint(const std::string& url) { return AnswersOK(transport_, url); }

  // Every page of the space's applications, each handed to `onPage` as soon as
  // it arrives. A space of more applications than one page holds would
  // otherwise be listed short without a word. Only paths on the same API are
  // followed, and a page that repeats ends the walk.
  vantle::Status WalkApps(const std::string& spaceGUID,
                          const std::function<void(const models::CloudFoundryAppsAPIResponse&)>& onPage) {
    std::string next = "/v2/spaces/" + PathEscape(spaceGUID) + "/apps";
    std::set<std::string> seen;
    do {
      models::CloudFoundryAppsAPIResponse page;
      const auto result = request->Get(apiURL + next, DecoderFor(page));
      if (const auto errors = PageErrors(result); !errors.empty()) return vantle::Fail(ErrorListText(errors));
      onPage(page);
      next = page.NextURL;
    } while (next.starts_with("/v2/") && seen.insert(next).second);
    return {};
  }

  vantle::Result<models::CloudFoundryAppsAPIResponse> FetchApps(const std::string& spaceGUID) {
    models::CloudFoundryAppsAPIResponse apps;
    bool first = true;
    auto walked = WalkApps(spaceGUID, [&](const models::CloudFoundryAppsAPIResponse& page) {
      if (first) {
        apps = page;
        first = false;
      } else {
        apps.Resources.insert(apps.Resources.end(), page.Resources.begin(), page.Resources.end());
      }
    });
    if (!walked) return std::unexpected(walked.error());
    return apps;
  }

  // The table of the space: the applications of each page are checked while
  // the next page is fetched. The outcome is the one of a walk of all pages
  // followed by a check of each application in turn: a page error first, then
  // an empty space, then the first application in page order whose check failed.
  vantle::Result<TablePtr> ValidatedApps(const std::string& spaceGUID, bool withURLs, std::ostream& out) {
    AppTable table(*this, validator, apiURL, withURLs, out);
    std::optional<std::int64_t> total;
    auto walked = WalkApps(spaceGUID, [&](const models::CloudFoundryAppsAPIResponse& page) {
      if (!total) total = page.TotalResults;
      if (*total <= 0) return;
      for (const auto& app : page.Resources) table.Add(app);
    });
    if (!walked) {
      table.Abandon();
      return std::unexpected(walked.error());
    }
    if (total.value_or(0) <= 0) return vantle::Fail(std::string(kNoAppsInSpace));
    return table.Finish();
  }

  vantle::Result<TablePtr> BuildTable(OpenAPIValidator& validator, const std::vector<models::CFAppsResource>& apps,
                                      const std::string& apiURL, bool withURLs, std::ostream& out) {
    AppTable table(*this, validator, apiURL, withURLs, out);
    for (const auto& app : apps) table.Add(app);
    return table.Finish();
  }

  // The row of one application: its document, the validator's mark and the
  // cells. Rows of several applications are decided at once (AppTable); this is
  // the only code that decides one.
  vantle::Result<std::vector<std::string>> DecideRow(OpenAPIValidator& validator, const models::CFAppsResource& app,
                                                     const std::string& apiURL, bool withURLs) {
    // A failed refresh ends the listing with its own text, as it does on the
    // first page: which application's request meets it first differs from
    // run to run.
    std::string refreshFailure;
    auto document = DocumentEndpoint(app, apiURL, &refreshFailure);
    if (!refreshFailure.empty()) return vantle::Fail(std::move(refreshFailure));
    if (!document) return std::unexpected(document.error());

    const auto& state = app.Entity.State;
    std::string valid = ColorizeBold("X", vantle::terminal::Magenta);
    if (state == "STARTED") {
      const ValidationOutcome outcome = validator.ValidateOpenAPIDefinitionFromURL(*document);
      if (outcome) {
        valid = ColorizeBold("✓", vantle::terminal::Green);
      } else if (!outcome.error().refreshFailure.empty()) {
        return vantle::Fail(outcome.error().refreshFailure);
      } else if (outcome.error().limitReached) {
        // The service let the check wait past a limit (or answered past one):
        // that says nothing of the document, and the listing stops on it.
        return vantle::Fail(outcome.error().message);
      }
    }

    std::string stateCell;
    if (state == "STARTED") {
      stateCell = ColorizeBold(T("STARTED"), vantle::terminal::Green);
    } else if (state == "STOPPED") {
      stateCell = ColorizeBold(T("STOPPED"), vantle::terminal::Magenta);
    } else {
      stateCell = ColorizeBold(T("UNKNOWN"), vantle::terminal::Red);
    }

    std::vector<std::string> row{ShortAppName(app.Entity.Name), std::move(stateCell),
                                 getRuntime(app.Entity.DetectedBuildpack, app.Entity.Buildpack), std::move(valid)};
    if (withURLs) row.push_back(std::move(*document));
    return row;
  }

  // Rows decided on a few threads, one application each at a time, and put back
  // in the order the applications were added. Each check is a chain of
  // requests, so there are as many threads as the transport has requests on the
  // wire at once: more would only wait for the transport. The cost of the
  // concurrency is here and in the thread-safe transport and token wrapper: a
  // slot per application, a pool of threads, and the rule that a failure hides
  // every later row, as it does when the rows are decided one after another. A
  // check that throws is such a failure: the exception is thrown again on the
  // caller's thread when its row's turn comes, as if the rows were decided there.
  class AppTable {
   public:
    AppTable(cloudFoundryAPI& client, OpenAPIValidator& validator, const std::string& apiURL, bool withURLs,
             std::ostream& out)
        : client_(client),
          validator_(validator),
          apiURL_(apiURL),
          withURLs_(withURLs),
          out_(out),
          pool_(static_cast<std::size_t>(client.transport_.RequestsAtOnce())) {}
    AppTable(const AppTable&) = delete;
    AppTable& operator=(const AppTable&) = delete;
    // Left early (an exception on the caller's thread), the checks not yet
    // begun are dropped rather than waited for.
    ~AppTable() { Abandon(); }

    void Add(const models::CFAppsResource& app) {
      Slot& slot = slots_.emplace_back(app, slots_.size());
      pool_.Add([this, &slot] {
        // An earlier application failed, or the table was given up: this row
        // would never be shown.
        if (slot.index >= firstFailure_.load()) return;
        bool failed = false;
        try {
          slot.row = client_.DecideRow(validator_, slot.app, apiURL_, withURLs_);
          failed = !*slot.row;
        } catch (...) {
          slot.thrown = std::current_exception();
          failed = true;
        }
        if (failed) {
          std::size_t known = firstFailure_.load();
          while (slot.index < known && !firstFailure_.compare_exchange_weak(known, slot.index)) {
          }
        }
      });
    }

    // Stops the checks not yet begun; those under way end on their own.
    void Abandon() { firstFailure_.store(0); }

    vantle::Result<TablePtr> Finish() {
      pool_.Wait();
      std::vector<std::string> headers{T("Name"), T("State"), T("Runtime Type"), T("Valid")};
      if (withURLs_) headers.push_back(T("Open API URL"));
      auto table = vantle::terminal::NewPrintableTable(out_, std::move(headers));
      for (auto& slot : slots_) {
        if (slot.thrown) std::rethrow_exception(slot.thrown);
        if (!slot.row) continue;  // skipped, after a failure that was returned already
        if (!*slot.row) return std::unexpected(slot.row->error());
        table->Add(std::move(**slot.row));
      }
      return table;
    }

   private:
    struct Slot {
      Slot(const models::CFAppsResource& app, std::size_t index) : app(app), index(index) {}
      models::CFAppsResource app;
      std::size_t index;
      std::optional<vantle::Result<std::vector<std::string>>> row;  // set by the check
      std::exception_ptr thrown;  // or this, when the check threw
    };

    cloudFoundryAPI& client_;
    OpenAPIValidator& validator_;
    const std::string& apiURL_;
    const bool withURLs_;
    std::ostream& out_;
    // A deque keeps every slot in place while more are added.
    std::deque<Slot> slots_;
    std::atomic<std::size_t> firstFailure_{std::numeric_limits<std::size_t>::max()};
    TaskPool pool_;  // last: its threads end before the slots go
  };

  vantle::http::Transport& transport_;
  std::string apiURL;
  OpenAPIValidator& validator;
  std::unique_ptr<TokenWrapper> request;
  std::string urlProtocol;
};

}  // namespace

std::string getRuntime(const std::string& detectedBuildpack, const std::string& buildpack) {
  struct Runtime {
    std::array<std::string_view, 2> markers;
    std::string_view id;
  };
  // First match wins, so "python-django" is GO.
  static constexpr std::array<Runtime, 9> kRuntimes{{
      {{"swift", "Swift"}, "Swift"},
      {{"java", "Java"}, "Java"},
      {{"node", "Node"}, "Node"},
      {{".net", ".NET"}, "ASP.NET"},
      {{"go", "Go"}, "GO"},
      {{"php", "Php"}, "PHP"},
      {{"python", "Python"}, "Python"},
      {{"ruby", "Ruby"}, "Ruby"},
      {{"tomcat", "Tomcat"}, "Tomcat"},
  }};
  const std::string& examined = !buildpack.empty() ? buildpack : detectedBuildpack;
  if (!examined.empty()) {
    for (const auto& runtime : kRuntimes) {
      for (const auto marker : runtime.markers) {
        if (examined.find(marker) != std::string::npos) return T(runtime.id);
      }
    }
  }
  return ColorizeBold(T("Unknown"), vantle::terminal::Red);
}

std::string ShortAppName(const std::string& name) {
  if (name.size() < 30) return name;
  return name.substr(0, 26) + "...";
}

std::unique_ptr<CloudFoundryAPI> NewCloudFoundryAPI(vantle::http::Transport& transport, const std::string& vtAPI,
                                                    OpenAPIValidator& validator, const std::string& token,
                                                    RefreshFunc refreshFunc, const ClientSettings& settings) {
  return std::make_unique<cloudFoundryAPI>(transport, vtAPI, validator, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
