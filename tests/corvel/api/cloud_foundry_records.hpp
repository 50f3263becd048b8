// Cloud Foundry answers as the tests of the client and of the list's table
// script them: an application, a page of applications, an environment.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvel::api::testing {

inline nlohmann::json App(const std::string& guid, const std::string& name, const std::string& state,
                          const std::string& buildpack, const std::string& detected) {
  return {{"metadata", {{"guid", guid}}},
          {"entity", {{"name", name}, {"state", state}, {"buildpack", buildpack}, {"detected_buildpack", detected}}}};
}

inline nlohmann::json Page(const std::vector<nlohmann::json>& apps) {
  return {{"total_results", apps.size()}, {"total_pages", 1}, {"next_url", nullptr}, {"resources", apps}};
}

inline nlohmann::json Env(const std::vector<std::string>& routes, const nlohmann::json& environment) {
  return {{"environment_json", environment},
          {"application_env_json", {{"VCAP_APPLICATION", {{"application_uris", routes}}}}}};
}

}  // namespace corvel::api::testing
