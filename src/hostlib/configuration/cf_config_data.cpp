/*
 * Turns the Cloud Foundry configuration record into JSON text and back. Reading parses the text,
 * fills the fields one by one, gathers the keys the record does not know, and only then looks at
 * the format version; writing stamps the current version and puts the unknown keys after the
 * record's own. A file therefore keeps other programs' keys through a read and a write, even when
 * its version makes the record drop its own values.
 */
#include "hostlib/configuration/cf_config_data.hpp"

#include <array>
#include <string_view>

#include "hostlib/common/json_encoder.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/configuration/record_json.hpp"

namespace vantle::configuration {
namespace {

// The record's own keys, used to tell which members of a file are unknown. A new field needs its
// key here, with the array size raised, as well as a line in Marshal and in Unmarshal; left out
// here, it would be read into its field and also be collected as unknown.
constexpr std::array<std::string_view, 23> kKeys = {
    "ConfigVersion", "Target", "APIVersion", "AuthorizationEndpoint", "LoggregatorEndpoint",
    "DopplerEndpoint", "UaaEndpoint", "RoutingAPIEndpoint", "AccessToken", "RefreshToken",
    "UAAOAuthClient", "UAAOAuthClientSecret", "SSHOAuthClient", "OrganizationFields", "SpaceFields",
    "SSLDisabled", "AsyncTimeout", "Trace", "ColorEnabled", "Locale",
    "PluginRepos", "MinCLIVersion", "MinRecommendedCLIVersion",
};

}  // namespace

// ConfigVersion is still 0 in this record; Marshal sets it when the record is first written.
CFConfigData CFConfigData::WithDefaultRepository(std::string_view repositoryURL) {
  CFConfigData data;
  data.PluginRepos = std::vector<PluginRepo>{{"CF-Community", std::string(repositoryURL)}};
  return data;
}

// Not const, since the version is stamped into the record itself as well as into the text. Keys
// are set in the order in which they are to stand in the file.
Result<std::string> CFConfigData::Marshal() {
  ConfigVersion = kCurrentVersion;
  Json out = Json::object();
  out["ConfigVersion"] = ConfigVersion;
  out["Target"] = Target;
  out["APIVersion"] = APIVersion;
  out["AuthorizationEndpoint"] = AuthorizationEndpoint;
  out["LoggregatorEndpoint"] = LoggregatorEndpoint;
  out["DopplerEndpoint"] = DopplerEndpoint;
  out["UaaEndpoint"] = UaaEndpoint;
  out["RoutingAPIEndpoint"] = RoutingAPIEndpoint;
  out["AccessToken"] = AccessToken;
  out["RefreshToken"] = RefreshToken;
  out["UAAOAuthClient"] = UAAOAuthClient;
  out["UAAOAuthClientSecret"] = UAAOAuthClientSecret;
  out["SSHOAuthClient"] = SSHOAuthClient;
  out["OrganizationFields"] = ToJson(OrganizationFields);
  out["SpaceFields"] = ToJson(SpaceFields);
  out["SSLDisabled"] = SSLDisabled;
  out["AsyncTimeout"] = AsyncTimeout;
  out["Trace"] = Trace;
  out["ColorEnabled"] = ColorEnabled;
  out["Locale"] = Locale;
  out["PluginRepos"] = ToJson(PluginRepos);
  out["MinCLIVersion"] = MinCLIVersion;
  out["MinRecommendedCLIVersion"] = MinRecommendedCLIVersion;
  AppendMembers(out, UnknownKeys);
  json::EncodeOptions options;
  options.indent = 2;
  return json::Encode(out, options);
}

// Text that does not parse leaves the record untouched. Field errors are looked at only after all
// reads, so after such an error the record may be partly filled; a caller that needs the old
// values reads into a copy.
Status CFConfigData::Unmarshal(std::string_view bytes) {
  auto parsed = json::Parse(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  const Json& value = *parsed;

  json::FieldReader reader(value, "CFConfigData");
  reader.Read("ConfigVersion", ConfigVersion);
  reader.Read("Target", Target);
  reader.Read("APIVersion", APIVersion);
  reader.Read("AuthorizationEndpoint", AuthorizationEndpoint);
  reader.Read("LoggregatorEndpoint", LoggregatorEndpoint);
  reader.Read("DopplerEndpoint", DopplerEndpoint);
  reader.Read("UaaEndpoint", UaaEndpoint);
  reader.Read("RoutingAPIEndpoint", RoutingAPIEndpoint);
  reader.Read("AccessToken", AccessToken);
  reader.Read("RefreshToken", RefreshToken);
  reader.Read("UAAOAuthClient", UAAOAuthClient);
  reader.Read("UAAOAuthClientSecret", UAAOAuthClientSecret);
  reader.Read("SSHOAuthClient", SSHOAuthClient);
  reader.ReadRecord("OrganizationFields", OrganizationFields,
                    [](const Json& v, configuration::OrganizationFields& o) { return FromJson(v, o); });
  reader.ReadRecord("SpaceFields", SpaceFields,
                    [](const Json& v, configuration::SpaceFields& s) { return FromJson(v, s); });
  reader.Read("SSLDisabled", SSLDisabled);
  reader.Read("AsyncTimeout", AsyncTimeout);
  reader.Read("Trace", Trace);
  reader.Read("ColorEnabled", ColorEnabled);
  reader.Read("Locale", Locale);
  ReadPluginRepos(reader, "PluginRepos", PluginRepos);
  reader.Read("MinCLIVersion", MinCLIVersion);
  reader.Read("MinRecommendedCLIVersion", MinRecommendedCLIVersion);
  AppendMembers(UnknownKeys, UnknownMembers(value, kKeys));
  if (!reader.status()) return reader.status();

  // Another format version: its fields may not mean what ours do, so nothing of
  // it is trusted. Keys we do not know are still kept for their owners.
  if (ConfigVersion != kCurrentVersion) ResetToEmpty();
  return {};
}

// Assigning a new record would wipe the unknown keys, so they are moved aside and put back. The
// client is cleared by hand because a new record starts with "cf". After a file of version 4,
// ConfigVersion is 0 and the next Marshal writes 3.
void CFConfigData::ResetToEmpty() {
  nlohmann::ordered_json unknown = std::move(UnknownKeys);
  *this = CFConfigData();
  UAAOAuthClient.clear();
  UnknownKeys = std::move(unknown);
}

}  // namespace vantle::configuration
