/*
 * Turns the host's configuration record into indented JSON text and back. Reading parses the text,
 * fills the fields by key and sets aside the members that kKeys does not list; writing emits the
 * fields in a fixed order, then those members, so they survive a load and save.
 */
#include "hostlib/configuration/vt_config_data.hpp"

#include <array>
#include <string_view>

#include "hostlib/common/json_encoder.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/configuration/record_json.hpp"

namespace vantle::configuration {
namespace {

// Must name the same keys as Marshal and Unmarshal: one that is read below but absent here would
// also be collected as unknown and written back through UnknownKeys.
constexpr std::array<std::string_view, 14> kKeys = {
    "ConsoleEndpoint", "Region", "RegionID", "IAMToken", "IAMRefreshToken",
    "Account", "PluginRepos", "Locale", "Trace", "ColorEnabled",
    "HTTPTimeout", "CLIInfoEndpoint", "CheckCLIVersionDisabled", "UsageStatsDisabled",
};

}  // namespace

VTConfigData VTConfigData::WithDefaultRepository(std::string_view repositoryURL) {
  VTConfigData data;
  data.PluginRepos = std::vector<PluginRepo>{{"Vantle", std::string(repositoryURL)}};
  return data;
}

Result<std::string> VTConfigData::Marshal() {
  Json out = Json::object();
  out["ConsoleEndpoint"] = ConsoleEndpoint;
  out["Region"] = Region;
  out["RegionID"] = RegionID;
  out["IAMToken"] = IAMToken;
  out["IAMRefreshToken"] = IAMRefreshToken;
  out["Account"] = ToJson(Account);
  out["PluginRepos"] = ToJson(PluginRepos);
  out["Locale"] = Locale;
  out["Trace"] = Trace;
  out["ColorEnabled"] = ColorEnabled;
  out["HTTPTimeout"] = HTTPTimeout;
  out["CLIInfoEndpoint"] = CLIInfoEndpoint;
  out["CheckCLIVersionDisabled"] = CheckCLIVersionDisabled;
  out["UsageStatsDisabled"] = UsageStatsDisabled;
  AppendMembers(out, UnknownKeys);
  json::EncodeOptions options;
  options.indent = 2;
  return json::Encode(out, options);
}

Status VTConfigData::Unmarshal(std::string_view bytes) {
  // Text that does not parse returns here, before a field has changed.
  auto parsed = json::Parse(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  const Json& value = *parsed;

  json::FieldReader reader(value, "VTConfigData");
  reader.Read("ConsoleEndpoint", ConsoleEndpoint);
  reader.Read("Region", Region);
  reader.Read("RegionID", RegionID);
  reader.Read("IAMToken", IAMToken);
  reader.Read("IAMRefreshToken", IAMRefreshToken);
  // Inside the class, plain Account is the member, so the type needs its namespace.
  reader.ReadRecord("Account", Account, [](const Json& v, configuration::Account& a) { return FromJson(v, a); });
  ReadPluginRepos(reader, "PluginRepos", PluginRepos);
  reader.Read("Locale", Locale);
  reader.Read("Trace", Trace);
  reader.Read("ColorEnabled", ColorEnabled);
  reader.Read("HTTPTimeout", HTTPTimeout);
  reader.Read("CLIInfoEndpoint", CLIInfoEndpoint);
  reader.Read("CheckCLIVersionDisabled", CheckCLIVersionDisabled);
  reader.Read("UsageStatsDisabled", UsageStatsDisabled);
  AppendMembers(UnknownKeys, UnknownMembers(value, kKeys));
  // Failed reads surface only here, so UnknownKeys has been added to even when this returns an
  // error.
  return reader.status();
}

}  // namespace vantle::configuration
