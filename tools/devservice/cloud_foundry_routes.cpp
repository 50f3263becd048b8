/*
 * Answers three read-only Cloud Foundry v2 queries from the fixture held in the service state.
 * HandleCloudFoundry picks a handler by path segments; the handler looks up its subject, checks
 * that the caller may see it, builds JSON and sends it. Lists go through SendPage, which cuts out
 * one page and links its neighbours, and refusals go through SendCfError. The caller's identity
 * must already be in exchange.access when a request gets here. Each path through a handler sends
 * one answer, so a handler returns as soon as it has sent an error.
 */
#include "cloud_foundry_routes.hpp"

#include <algorithm>
#include <cstdlib>

namespace corvel::devservice {
namespace {

// Fixed values keep answers identical from run to run.
constexpr const char* kTimestamp = "2024-01-15T09:30:00Z";
constexpr const char* kAppVersion = "6f1a3c2e-0b4d-4e59-9a57-3d2c1b0a9f8e";

// The HTTP status and the Cloud Foundry code are separate numbers: an unknown space, for example,
// is status 404 with code 40004 in the body.
void SendCfError(Exchange& exchange, int status, long long code, const std::string& description,
                 const std::string& errorCode) {
  SendJson(exchange.response, status,
           Json{{"description", description}, {"error_code", errorCode}, {"code", code}});
}

// Keeps the key in the answer with a JSON null, so that an unset text is not shown as an empty
// string.
Json NullIfEmpty(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// The collection is the plural path segment, so an app with guid "g1" gets the url "/v2/apps/g1".
Json Metadata(const std::string& guid, const std::string& collection) {
  return Json{{"guid", guid}, {"url", "/v2/" + collection + "/" + guid}, {"created_at", kTimestamp},
              {"updated_at", kTimestamp}};
}

// A user may read only the spaces they belong to; a token that names nobody reads all.
bool MayReadSpace(const ServiceState& state, const Exchange& exchange, const std::string& spaceGuid) {
  if (exchange.access.userGuid.empty()) return true;
  const User* user = state.fixture.FindUser(exchange.access.userGuid);
  // A token naming a user the fixture does not hold is refused, unlike a token that names no user.
  return user != nullptr &&
         std::find(user->spaceGuids.begin(), user->spaceGuids.end(), spaceGuid) != user->spaceGuids.end();
}

void SendNotAuthorized(Exchange& exchange) {
  SendCfError(exchange, 403, 10003, "You are not authorized to perform the requested action", "CF-NotAuthorized");
}

// One page of `resources`, with the paging fields of the v2 API.
void SendPage(Exchange& exchange, const std::vector<Json>& resources) {
  long long perPage = 50;
  long long page = 1;
  // atoll yields 0 for text that is no number, and the clamp makes that 1. So "abc" gives pages of
  // one entry, "500" gives pages of 100, and a missing parameter keeps 50. The lower bound also
  // keeps the division below from dividing by zero.
  if (auto value = FindValue(exchange.query, "results-per-page")) perPage = std::clamp(std::atoll(value->c_str()), 1LL, 100LL);
  if (auto value = FindValue(exchange.query, "page")) page = std::max(1LL, std::atoll(value->c_str()));
  const long long total = static_cast<long long>(resources.size());
  // Rounds up: 120 resources at 50 a page give (120 + 49) / 50 = 3 pages. An empty list still
  // counts as one page.
  const long long pages = std::max(1LL, (total + perPage - 1) / perPage);
  // Links repeat the page size in use after clamping, so a client that follows them keeps the same
  // page boundaries. Other query parameters of the request are not carried over.
  auto pageUrl = [&](long long number) {
    return exchange.request.path + "?order-direction=asc&page=" + std::to_string(number) +
           "&results-per-page=" + std::to_string(perPage);
  };
  Json list = Json::array();
  // Page 3 of 120 resources at 50 a page runs from index 100 up to 120. Page 4 would start at 150,
  // past the end, and so yields an empty list with status 200.
  for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i) list.push_back(resources[i]);
  SendJson(exchange.response, 200,
           Json{{"total_results", total},
                {"total_pages", pages},
                {"prev_url", page > 1 ? Json(pageUrl(page - 1)) : Json(nullptr)},
                {"next_url", page < pages ? Json(pageUrl(page + 1)) : Json(nullptr)},
                {"resources", list}});
}

// Builds a new list and leaves the fixture's routes unexpanded, so the expansion is done again for
// each request.
std::vector<std::string> ExpandedRoutes(const ServiceState& state, const App& app) {
  std::vector<std::string> routes;
  for (const auto& route : app.routes) routes.push_back(state.ExpandPorts(route));
  return routes;
}

// Mixes fixture values with constants that are the same for every app. The space is passed in to
// fill space_guid and space_url, and must be the one that holds the app.
Json AppEntity(const App& app, const Space& space) {
  const std::string base = "/v2/apps/" + app.guid;
  return Json{{"name", app.name},
              {"production", false},
              {"space_guid", space.guid},
              {"stack_guid", "stack-cflinuxfs4"},
              {"buildpack", NullIfEmpty(app.buildpack)},
              {"detected_buildpack", NullIfEmpty(app.detectedBuildpack)},
              {"environment_json", app.environment},
              {"memory", app.memory},
              {"instances", app.instances},
              {"disk_quota", app.diskQuota},
              {"state", app.state},
              {"version", kAppVersion},
              {"command", nullptr},
              {"console", false},
              {"debug", nullptr},
              {"staging_task_id", nullptr},
              {"package_state", "STAGED"},
              {"health_check_type", "port"},
              {"health_check_timeout", nullptr},
              {"staging_failed_reason", nullptr},
              {"staging_failed_description", nullptr},
              {"diego", true},
              {"docker_image", nullptr},
              {"package_updated_at", kTimestamp},
              {"detected_start_command", ""},
              {"enable_ssh", true},
              {"docker_credentials_json", Json{{"redacted_message", "[PRIVATE DATA HIDDEN]"}}},
              {"ports", Json::array({8080})},
              {"space_url", "/v2/spaces/" + space.guid},
              {"stack_url", "/v2/stacks/stack-cflinuxfs4"},
              {"routes_url", base + "/routes"},
              {"events_url", base + "/events"},
              {"service_bindings_url", base + "/service_bindings"},
              {"route_mappings_url", base + "/route_mappings"}};
}

void SpaceApps(ServiceState& state, Exchange& exchange, const std::string& spaceGuid) {
  // Existence is checked before access: an unknown space answers 404 to any caller, and an
  // existing one the caller does not belong to answers 403.
  const Space* space = state.fixture.FindSpace(spaceGuid);
  if (space == nullptr) {
    return SendCfError(exchange, 404, 40004, "The app space could not be found: " + spaceGuid, "CF-SpaceNotFound");
  }
  if (!MayReadSpace(state, exchange, spaceGuid)) return SendNotAuthorized(exchange);
  std::vector<Json> resources;
  for (const auto& app : space->apps) {
    resources.push_back(Json{{"metadata", Metadata(app.guid, "apps")}, {"entity", AppEntity(app, *space)}});
  }
  SendPage(exchange, resources);
}

void AppEnvironment(ServiceState& state, Exchange& exchange, const std::string& appGuid) {
  // FindApp yields the app together with its space. The space is dereferenced only once the app is
  // known to be non-null, which relies on a found app coming with its space.
  const auto [app, space] = state.fixture.FindApp(appGuid);
  if (app == nullptr) {
    return SendCfError(exchange, 404, 100004, "The app could not be found: " + appGuid, "CF-AppNotFound");
  }
  if (!MayReadSpace(state, exchange, space->guid)) return SendNotAuthorized(exchange);
  // A fixture app can be set to fail this query, with status, code and texts of its own. The check
  // comes after the access check, so a caller without access still gets the 403.
  if (app->envFailure) {
    const EnvFailure& failure = *app->envFailure;
    return SendCfError(exchange, failure.status, failure.code, failure.description, failure.errorCode);
  }
  const auto routes = ExpandedRoutes(state, *app);
  // The same expanded routes appear under two keys, as do the app name and the version, so a
  // change to one of a pair has to be made to the other.
  Json vcapApplication{{"limits", Json{{"fds", 16384}, {"mem", app->memory}, {"disk", app->diskQuota}}},
                       {"application_name", app->name},
                       {"application_uris", routes},
                       {"name", app->name},
                       {"space_name", space->name},
                       {"space_id", space->guid},
                       {"uris", routes},
                       {"users", nullptr},
                       {"version", kAppVersion},
                       {"application_version", kAppVersion},
                       {"application_id", app->guid}};
  SendJson(exchange.response, 200,
           Json{{"staging_env_json", Json::object()},
                {"running_env_json", Json::object()},
                {"environment_json", app->environment},
                {"system_env_json", Json{{"VCAP_SERVICES", Json::object()}}},
                {"application_env_json", Json{{"VCAP_APPLICATION", vcapApplication}}}});
}

Json SpaceEntity(const Space& space) {
  const std::string base = "/v2/spaces/" + space.guid;
  // The links follow from the guids alone. Of those below the space's own path, only the apps link
  // has a handler here; the others answer 404.
  return Json{{"name", space.name},
              {"organization_guid", space.orgGuid},
              {"space_quota_definition_guid", nullptr},
              {"isolation_segment_guid", nullptr},
              {"allow_ssh", true},
              {"organization_url", "/v2/organizations/" + space.orgGuid},
              {"developers_url", base + "/developers"},
              {"managers_url", base + "/managers"},
              {"auditors_url", base + "/auditors"},
              {"apps_url", base + "/apps"},
              {"routes_url", base + "/routes"},
              {"domains_url", base + "/domains"},
              {"service_instances_url", base + "/service_instances"},
              {"app_events_url", base + "/app_events"},
              {"events_url", base + "/events"},
              {"security_groups_url", base + "/security_groups"},
              {"staging_security_groups_url", base + "/staging_security_groups"}};
}

void UserSpaces(ServiceState& state, Exchange& exchange, const std::string& userGuid) {
  const User* user = state.fixture.FindUser(userGuid);
  if (user == nullptr) {
    return SendCfError(exchange, 404, 20003, "The user could not be found: " + userGuid, "CF-UserNotFound");
  }
  // Only the user themself may list their spaces.
  if (!exchange.access.userGuid.empty() && exchange.access.userGuid != userGuid) return SendNotAuthorized(exchange);
  std::vector<Json> resources;
  for (const auto& guid : user->spaceGuids) {
    // A guid in the user's list that matches no space is skipped, so total_results counts the
    // spaces found and not the guids listed.
    if (const Space* space = state.fixture.FindSpace(guid)) {
      resources.push_back(Json{{"metadata", Metadata(space->guid, "spaces")}, {"entity", SpaceEntity(*space)}});
    }
  }
  SendPage(exchange, resources);
}

}  // namespace

void HandleCloudFoundry(ServiceState& state, Exchange& exchange) {
  const auto& s = exchange.segments;
  const bool get = exchange.request.method == "GET" || exchange.request.method == "HEAD";
  // The size is tested before any segment is read, which makes the indexes 0 to 3 valid in the
  // branches below.
  if (get && s.size() == 4 && s[0] == "v2") {
    if (s[1] == "spaces" && s[3] == "apps") return SpaceApps(state, exchange, s[2]);
    if (s[1] == "apps" && s[3] == "env") return AppEnvironment(state, exchange, s[2]);
    if (s[1] == "users" && s[3] == "spaces") return UserSpaces(state, exchange, s[2]);
  }
  // Also reached when the path is known but the method is neither GET nor HEAD.
  SendCfError(exchange, 404, 10000, "Unknown request", "CF-NotFound");
}

}  // namespace corvel::devservice
