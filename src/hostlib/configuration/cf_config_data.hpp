// CFConfigData: the record of the Cloud Foundry configuration file (API target,
// UAA tokens, targeted organisation and space), format version 3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/configuration/data_interface.hpp"
#include "hostlib/configuration/records.hpp"

namespace vantle::configuration {

class CFConfigData final : public DataInterface {
 public:
  static constexpr std::int64_t kCurrentVersion = 3;

  // All empty but the "cf" client.
  CFConfigData() = default;
  // The record for a file that does not exist yet: the community plugin
  // repository too, at `repositoryURL`.
  static CFConfigData WithDefaultRepository(std::string_view repositoryURL);

  // Always writes the current format version.
  Result<std::string> Marshal() override;
  // A file of another format version reads as an all-empty record (logged out, no
  // target) and is not an error.
  Status Unmarshal(std::string_view bytes) override;

  std::int64_t ConfigVersion = 0;
  std::string Target;
  std::string APIVersion;
  std::string AuthorizationEndpoint;
  std::string LoggregatorEndpoint;
  std::string DopplerEndpoint;
  std::string UaaEndpoint;
  std::string RoutingAPIEndpoint;
  std::string AccessToken;   // "<type> <token>"
  std::string RefreshToken;
  std::string UAAOAuthClient = "cf";
  std::string UAAOAuthClientSecret;
  std::string SSHOAuthClient;
  configuration::OrganizationFields OrganizationFields;
  configuration::SpaceFields SpaceFields;
  bool SSLDisabled = false;
  std::uint64_t AsyncTimeout = 0;
  std::string Trace;
  std::string ColorEnabled;
  std::string Locale;
  std::optional<std::vector<PluginRepo>> PluginRepos;  // absent is written as null
  std::string MinCLIVersion;
  std::string MinRecommendedCLIVersion;

  // Keys of the file that this record does not know, written back after its own.
  nlohmann::ordered_json UnknownKeys = nlohmann::ordered_json::object();

 private:
  void ResetToEmpty();
};

}  // namespace vantle::configuration
