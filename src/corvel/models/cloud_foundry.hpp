// Records read from the Cloud Foundry API v2: pages of applications and spaces,
// an application's environment, and the error body.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvel/models/record_decoding.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::models {

// The part of a resource that is the same for applications and spaces; CFAppsResource and
// CFResource both embed it. The timestamps stay text as received and are not parsed.
struct ResourceMetaData {
  std::string GUID;       // "guid"
  std::string URL;        // "url"
  std::string CreatedAt;  // "created_at"
  std::string UpdatedAt;  // "updated_at"
};

// A space.
struct ResourceEntity {
  std::string Name;                // "name"
  std::string OrgGUID;             // "organization_guid"
  std::string SpaceQuota;          // "space_quota_definition_guid"
  // Flags and numbers in these records carry initializers because a bool or integer member, unlike
  // a string, would otherwise be indeterminate in a default-initialized record.
  bool AllowSSH = false;           // "allow_ssh"
  // The URL fields from here on are stored as text; decoding a space does not fetch what they
  // point to.
  std::string OrgURL;              // "organization_url"
  std::string DevelopersURL;       // "developers_url"
  std::string ManagersURL;         // "managers_url"
  std::string AuditorsURL;         // "auditors_url"
  std::string AppsURL;             // "apps_url"
  std::string RoutesURL;           // "routes_url"
  std::string DomainsURL;          // "domains_url"
  std::string ServiceInstanceURL;  // "service_instances_url"
  std::string AppEventsURL;        // "app_events_url"
  std::string EventsURL;           // "events_url"
  std::string SecurityGroupsURL;   // "security_groups_url"
};

// A record of its own although it holds one string, because the JSON nests it as an object under
// docker_credentials_json.
struct DockerCredsJSON {
  std::string RedactedMessage;  // "redacted_message"
};

// An application.
struct AppsEntity {
  std::string Name;                                // "name"
  bool Production = false;                         // "production"
  std::string SpaceGUID;                           // "space_guid"
  std::string StackGUID;                           // "stack_guid"
  std::string Buildpack;                           // "buildpack"
  std::string DetectedBuildpack;                   // "detected_buildpack"
  // Starts as an empty object, not as the null that a default-constructed nlohmann value holds, so
  // it is a map even before anything is decoded.
  JSONMap EnvironmentJSON = JSONMap::object();     // "environment_json"
  // The fixed 64-bit type gives these numbers the same range on every platform, where the width of
  // long differs.
  std::int64_t Memory = 0;                         // "memory"
  std::int64_t Instances = 0;                      // "instances"
  std::int64_t DiskQuota = 0;                      // "disk_quota"
  std::string State;                               // "state"
  std::string Version;                             // "version"
  std::string Command;                             // "command"
  bool Console = false;                            // "console"
  // Text, unlike the bool Console just above it, so the two cannot be treated alike.
  std::string Debug;                               // "debug"
  std::string StagingTaskID;                       // "staging_task_id"
  std::string PackageState;                        // "package_state"
  std::string HealthCheckType;                     // "health_check_type"
  std::int64_t HealthCheckTimeout = 0;             // "health_check_timeout"
  std::string StagingFailedReason;                 // "staging_failed_reason"
  std::string StagingFailedDescription;            // "staging_failed_description"
  bool Diego = false;                              // "diego"
  std::string DockerImage;                         // "docker_image"
  std::string PackageUpadatedAt;                   // "package_updated_at"
  std::string DectedStartCommand;                  // "detected_start_command"
  bool EnableSSH = false;                          // "enable_ssh"
  DockerCredsJSON DockerCredentialsJSON;           // "docker_credentials_json"
  std::vector<std::int64_t> Ports;                 // "ports"
  std::string SpaceURL;                            // "space_url"
  std::string StackURL;                            // "stack_url"
  std::string RoutesURL;                           // "routes_url"
  std::string EventsURL;                           // "events_url"
  std::string ServiceBindingsURL;                  // "service_bindings_url"
  std::string RouteMappingsURL;                    // "route_mappings_url"
};

// Mirrors the two sibling objects of the JSON. The application's own guid is therefore in
// Metadata.GUID; AppsEntity holds only the guids of its space and its stack.
struct CFAppsResource {
  ResourceMetaData Metadata;  // "metadata"
  AppsEntity Entity;          // "entity"
};

// The same pairing for a space: its own guid is Metadata.GUID, while Entity.OrgGUID names the
// organization it belongs to.
struct CFResource {
  ResourceMetaData Metadata;  // "metadata"
  ResourceEntity Entity;      // "entity"
};

// One page of a Cloud Foundry listing; applications and spaces share the layout.
template <class Resource>
struct CFPage {
  // The totals describe the whole listing, not this page, so Resources can hold fewer entries than
  // TotalResults.
  std::int64_t TotalResults = 0;    // "total_results"
  std::int64_t TotalPages = 0;      // "total_pages"
  std::string PrevURL;              // "prev_url"
  // Decoding does not follow this link. A caller that wants the whole listing has to request the
  // further pages itself and join their Resources.
  std::string NextURL;              // "next_url"
  std::vector<Resource> Resources;  // "resources"
};
using CloudFoundryAppsAPIResponse = CFPage<CFAppsResource>;
using GetSpaceGUIDResponse = CFPage<CFResource>;

// Has the same single field as RunningEnvJSON but is a separate type, so each has its own
// DecodeValue overload and gives the reader its own record name.
struct StagingEnvJSON {
  std::string VantleRegion;  // "VANTLE_REGION"
};

struct RunningEnvJSON {
  std::string VantleRegion;  // "VANTLE_REGION"
};

// The innermost record of the environment answer, reached through SystemEnv and
// ServiceCredentials. It belongs to one service binding, so an application with several bindings
// has several of these.
struct Credentials {
  std::string ServerURL;              // "serverUrl"
  std::string ClientID;               // "clientId"
  std::string Secret;                 // "secret"
  std::string TenantID;               // "tenantId"
  std::string AuthorizationEndpoint;  // "authorizationEndpoint"
  std::string ToeknEndpoint;          // "tokenEndpoint"
  std::string AdminURL;               // "admin_url"
};

struct ServiceCredentials {
  // The type is qualified because the member has the same name, and inside the struct the plain
  // name would change its meaning at this declaration. Limits in VCAPAPP and SystemEnv in
  // CFEnvResponse are qualified for the same reason.
  models::Credentials Credentials;  // "credentials"
  std::string SyslogDrainURL;       // "syslog_drain_url"
  std::string Label;                // "label"
  std::string Provider;             // "provider"
  std::string Plan;                 // "plan"
  std::string Name;                 // "name"
  std::vector<std::string> Tags;    // "tags"
};

// Service bindings by label. A label can have several bindings, hence the list, and the list can
// be empty, since a null in the JSON yields that. std::map iterates the labels in sorted order,
// not in the order of the JSON.
struct SystemEnv {
  std::map<std::string, std::vector<ServiceCredentials>> VcapServices;  // "VCAP_SERVICES"
};

// Zero is also the initial value, so a 0 here does not by itself show that the JSON held a zero.
struct Limits {
  std::int64_t FDS = 0;   // "fds"
  std::int64_t Mem = 0;   // "mem"
  std::int64_t Disk = 0;  // "disk"
};

// Name and ApplicationName, URIs and ApplicationURIs, and Version and ApplicationVersion come from
// separate keys. Decoding does not fill one from the other, so a reader has to decide which it
// relies on.
struct VCAPAPP {
  models::Limits Limits;                      // "limits"
  std::string ApplicationName;                // "application_name"
  std::vector<std::string> ApplicationURIs;   // "application_uris"
  std::string Name;                           // "name"
  std::string SpaceName;                      // "space_name"
  std::string SpaceID;                        // "space_id"
  std::vector<std::string> URIs;              // "uris"
  std::string Users;                          // "users"
  std::string Version;                        // "version"
  std::string ApplicationVersion;             // "application_version"
  std::string ApplicationID;                  // "application_id"
};

// Reproduces the extra level of nesting in the JSON: the application's id is found at
// ApplicationEnv.VCAPApplication.ApplicationID of a CFEnvResponse.
struct AppEnv {
  VCAPAPP VCAPApplication;  // "VCAP_APPLICATION"
};

// Root of an application's environment answer. Of its five groups, EnvironmentJSON alone is held
// as raw JSON; the others are records.
struct CFEnvResponse {
  StagingEnvJSON StagingEnv;                    // "staging_env_json"
  RunningEnvJSON RunningEnv;                    // "running_env_json"
  JSONMap EnvironmentJSON = JSONMap::object();  // "environment_json"
  models::SystemEnv SystemEnv;                  // "system_env_json"
  AppEnv ApplicationEnv;                        // "application_env_json"
};

// Code is numeric and ErrorCode is text. They come from different keys, and neither is derived
// from the other.
struct CFEnvErrorResponse {
  std::int64_t Code = 0;    // "code"
  std::string Description;  // "description"
  std::string ErrorCode;    // "error_code"
};

// The overloads share one name so that templates can decode a record by its type alone. A field
// added to a record needs a matching read in its overload, or it keeps its default. When an error
// is returned, `out` may already be partly filled, since nothing restores it.
vantle::Status DecodeValue(const nlohmann::ordered_json& value, ResourceMetaData& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, ResourceEntity& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, DockerCredsJSON& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, AppsEntity& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CFAppsResource& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CFResource& out);
// This overload and the next can coexist because their aliases are different CFPage
// instantiations; with the same resource type they would declare one function twice.
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CloudFoundryAppsAPIResponse& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, GetSpaceGUIDResponse& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, StagingEnvJSON& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, RunningEnvJSON& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, Credentials& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, ServiceCredentials& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, SystemEnv& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, Limits& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, VCAPAPP& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, AppEnv& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CFEnvResponse& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CFEnvErrorResponse& out);

}  // namespace corvel::models
