// VTConfigData: the record of the host's own configuration file (console
// endpoint, region, IAM tokens, account, plugin repositories, display settings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/configuration/data_interface.hpp"
#include "hostlib/configuration/records.hpp"

namespace vantle::configuration {

class VTConfigData final : public DataInterface {
 public:
  // All empty: no plugin repository, the list written as null.
  VTConfigData() = default;
  // The record for a file that does not exist yet: the host's own plugin
  // repository, at `repositoryURL`.
  static VTConfigData WithDefaultRepository(std::string_view repositoryURL);

  Result<std::string> Marshal() override;
  Status Unmarshal(std::string_view bytes) override;

  std::string ConsoleEndpoint;
  std::string Region;
  std::string RegionID;
  std::string IAMToken;        // "<type> <token>"
  std::string IAMRefreshToken;
  configuration::Account Account;
  std::optional<std::vector<PluginRepo>> PluginRepos;  // absent is written as null
  std::string Locale;
  std::string Trace;
  std::string ColorEnabled;
  std::int64_t HTTPTimeout = 0;
  std::string CLIInfoEndpoint;
  bool CheckCLIVersionDisabled = false;
  bool UsageStatsDisabled = false;

  // Keys of the file that this record does not know, written back after its own.
  nlohmann::ordered_json UnknownKeys = nlohmann::ordered_json::object();
};

}  // namespace vantle::configuration
