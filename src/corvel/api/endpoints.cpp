/*
 * Chooses service base URLs by substring tests on the login endpoint, without parsing it as a URL.
 * A region label is cut out of the endpoint first, and the caller passes it on to the URL
 * functions, which swap it into a configured base. No state is kept between calls.
 */
#include "corvel/api/endpoints.hpp"

#include "hostlib/common/ascii_case.hpp"

namespace corvel::api {

namespace {

std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to) {
  std::string result(text);
  if (const auto at = result.find(from); at != std::string::npos) result.replace(at, from.size(), to);
  return result;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::string GetRegionFromCfAPI(std::string_view cfAPI, const EndpointSettings& settings) {
  const auto domainAt = cfAPI.find(settings.platformDomain);
  if (settings.platformDomain.empty() || domainAt == std::string_view::npos) return {};

  std::size_t markerEnd = 0;
  // Tested before "api" because an endpoint may hold both: for api.stage1.eu-gb.<domain> the label
  // must start after "stage1", not after "api".
  if (const auto stage = cfAPI.find("stage1"); stage != std::string_view::npos) {
    markerEnd = stage + 6;
  } else if (const auto api = cfAPI.find("api"); api != std::string_view::npos) {
    markerEnd = api + 3;
  } else {
    return {};
  }
  // The label sits between the dot after the marker and the dot before the
  // domain; an endpoint without such a label has no region.
  const std::size_t begin = markerEnd + 1;
  if (domainAt == 0 || begin >= domainAt - 1) return {};
  return std::string(cfAPI.substr(begin, domainAt - 1 - begin));
}

std::string GetCorrectCorvelAPIURL(std::string_view cliAPI, std::string_view org, std::string_view region,
                                   const EndpointSettings& settings) {
  // A staging endpoint in au-syd still uses that region's production service.
  if (region == "au-syd") return ReplaceFirst(settings.serviceProductionURL, "us-south", "au-syd");
  // Must precede the staging test, which is also true for each development console and would hide
  // this case.
  if (IsDevConsole(cliAPI, org)) return settings.serviceDevelopmentURL;
  if (IsStagingEndpoint(cliAPI)) return settings.serviceStagingURL;
  if (region == "ng") return settings.serviceProductionURL;
  return ReplaceFirst(settings.serviceProductionURL, "us-south", region);
}

std::string GetCorrectCloudFoundryAPIURL(std::string_view cliAPI, std::string_view region,
                                         const EndpointSettings& settings) {
  const std::string_view base =
      IsStagingEndpoint(cliAPI) ? settings.cloudFoundryStagingURL : settings.cloudFoundryProductionURL;
  // Replaces the first "ng" found anywhere in the base; a base without one comes back unchanged.
  return ReplaceFirst(base, "ng", region);
}

bool IsStagingEndpoint(std::string_view cliAPI) { return Contains(cliAPI, "stage1"); }

bool IsDevConsole(std::string_view cliAPI, std::string_view org) {
  return IsStagingEndpoint(cliAPI) && vantle::ToUpperASCII(org) == "QEX_SAND";
}

}  // namespace corvel::api
