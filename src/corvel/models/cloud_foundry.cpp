/*
 * Decodes Cloud Foundry API answers from parsed JSON into plain records. A DecodeValue overload
 * opens a FieldReader on one JSON value, reads the wanted keys into the record and returns the
 * reader's status. Nested records go through DecodeElement back to the overload of their own type:
 * a listing runs from DecodePage through a resource to its metadata and entity, and an environment
 * answer from CFEnvResponse through SystemEnv and ServiceCredentials to Credentials. The functions
 * share no state, so they can be called in any order.
 */
#include "corvel/models/cloud_foundry.hpp"

#include "hostlib/common/json_reader.hpp"

namespace corvel::models {

using vantle::json::FieldReader;
using Ordered = nlohmann::ordered_json;

namespace {

// DecodeValue is an overload set, and a template cannot deduce a callback type from a bare
// overloaded name. DecodeElement<T> names exactly one function, and the call inside it picks the
// overload for T.
template <class T>
vantle::Status DecodeElement(const Ordered& value, T& out) {
  return DecodeValue(value, out);
}

// Shared by the application and space listings, whose pages differ only in the type of their
// resources. Resource is deduced from `out`; recordName is passed in because the template cannot
// know the alias under which the page type is used.
template <class Resource>
vantle::Status DecodePage(const Ordered& value, CFPage<Resource>& out, const char* recordName) {
  FieldReader reader(value, recordName);
  reader.Read("total_results", out.TotalResults);
  reader.Read("total_pages", out.TotalPages);
  reader.Read("prev_url", out.PrevURL);
  reader.Read("next_url", out.NextURL);
  // The element type chooses the decoder: CFAppsResource for a page of applications, CFResource
  // for a page of spaces.
  reader.ReadList("resources", out.Resources, DecodeElement<Resource>);
  return reader.status();
}

}  // namespace

vantle::Status DecodeValue(const Ordered& value, ResourceMetaData& out) {
  FieldReader reader(value, "ResourceMetaData");
  reader.Read("guid", out.GUID);
  reader.Read("url", out.URL);
  reader.Read("created_at", out.CreatedAt);
  reader.Read("updated_at", out.UpdatedAt);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, ResourceEntity& out) {
  FieldReader reader(value, "ResourceEntity");
  reader.Read("name", out.Name);
  reader.Read("organization_guid", out.OrgGUID);
  // SpaceQuota receives the guid of the quota definition, not the quota's values.
  reader.Read("space_quota_definition_guid", out.SpaceQuota);
  reader.Read("allow_ssh", out.AllowSSH);
  reader.Read("organization_url", out.OrgURL);
  reader.Read("developers_url", out.DevelopersURL);
  reader.Read("managers_url", out.ManagersURL);
  reader.Read("auditors_url", out.AuditorsURL);
  reader.Read("apps_url", out.AppsURL);
  reader.Read("routes_url", out.RoutesURL);
  reader.Read("domains_url", out.DomainsURL);
  reader.Read("service_instances_url", out.ServiceInstanceURL);
  reader.Read("app_events_url", out.AppEventsURL);
  reader.Read("events_url", out.EventsURL);
  reader.Read("security_groups_url", out.SecurityGroupsURL);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, DockerCredsJSON& out) {
  FieldReader reader(value, "DockerCredsJSON");
  reader.Read("redacted_message", out.RedactedMessage);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, AppsEntity& out) {
  FieldReader reader(value, "AppsEntity");
  reader.Read("name", out.Name);
  reader.Read("production", out.Production);
  reader.Read("space_guid", out.SpaceGUID);
  reader.Read("stack_guid", out.StackGUID);
  reader.Read("buildpack", out.Buildpack);
  reader.Read("detected_buildpack", out.DetectedBuildpack);
  // The keys under environment_json are not known in advance, so the map is kept as JSON instead
  // of being decoded into a record.
  ReadMap(reader, "environment_json", out.EnvironmentJSON);
  reader.Read("memory", out.Memory);
  reader.Read("instances", out.Instances);
  reader.Read("disk_quota", out.DiskQuota);
  reader.Read("state", out.State);
  reader.Read("version", out.Version);
  reader.Read("command", out.Command);
  reader.Read("console", out.Console);
  reader.Read("debug", out.Debug);
  reader.Read("staging_task_id", out.StagingTaskID);
  reader.Read("package_state", out.PackageState);
  reader.Read("health_check_type", out.HealthCheckType);
  reader.Read("health_check_timeout", out.HealthCheckTimeout);
  reader.Read("staging_failed_reason", out.StagingFailedReason);
  reader.Read("staging_failed_description", out.StagingFailedDescription);
  reader.Read("diego", out.Diego);
  reader.Read("docker_image", out.DockerImage);
  // The string literal is what is looked up in the JSON; the member's spelling matters only to the
  // C++ code that uses it. Renaming a member therefore leaves the literal as it is.
  reader.Read("package_updated_at", out.PackageUpadatedAt);
  reader.Read("detected_start_command", out.DectedStartCommand);
  reader.Read("enable_ssh", out.EnableSSH);
  reader.ReadRecord("docker_credentials_json", out.DockerCredentialsJSON, DecodeElement<DockerCredsJSON>);
  reader.Read("ports", out.Ports);
  reader.Read("space_url", out.SpaceURL);
  reader.Read("stack_url", out.StackURL);
  reader.Read("routes_url", out.RoutesURL);
  reader.Read("events_url", out.EventsURL);
  reader.Read("service_bindings_url", out.ServiceBindingsURL);
  reader.Read("route_mappings_url", out.RouteMappingsURL);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CFAppsResource& out) {
  FieldReader reader(value, "CFAppsResource");
  reader.ReadRecord("metadata", out.Metadata, DecodeElement<ResourceMetaData>);
  reader.ReadRecord("entity", out.Entity, DecodeElement<AppsEntity>);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CFResource& out) {
  FieldReader reader(value, "CFResource");
  reader.ReadRecord("metadata", out.Metadata, DecodeElement<ResourceMetaData>);
  reader.ReadRecord("entity", out.Entity, DecodeElement<ResourceEntity>);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CloudFoundryAppsAPIResponse& out) {
  return DecodePage(value, out, "CloudFoundryAppsAPIResponse");
}

vantle::Status DecodeValue(const Ordered& value, GetSpaceGUIDResponse& out) {
  return DecodePage(value, out, "GetSpaceGUIDResponse");
}

vantle::Status DecodeValue(const Ordered& value, StagingEnvJSON& out) {
  FieldReader reader(value, "StagingEnvJSON");
  reader.Read("VANTLE_REGION", out.VantleRegion);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, RunningEnvJSON& out) {
  FieldReader reader(value, "RunningEnvJSON");
  reader.Read("VANTLE_REGION", out.VantleRegion);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, Credentials& out) {
  FieldReader reader(value, "Credentials");
  reader.Read("serverUrl", out.ServerURL);
  reader.Read("clientId", out.ClientID);
  reader.Read("secret", out.Secret);
  reader.Read("tenantId", out.TenantID);
  reader.Read("authorizationEndpoint", out.AuthorizationEndpoint);
  reader.Read("tokenEndpoint", out.ToeknEndpoint);
  // Unlike the keys above it, this one is written with an underscore. The keys follow no common
  // spelling, so they have to be copied exactly.
  reader.Read("admin_url", out.AdminURL);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, ServiceCredentials& out) {
  FieldReader reader(value, "ServiceCredentials");
  reader.ReadRecord("credentials", out.Credentials, DecodeElement<models::Credentials>);
  reader.Read("syslog_drain_url", out.SyslogDrainURL);
  reader.Read("label", out.Label);
  reader.Read("provider", out.Provider);
  reader.Read("plan", out.Plan);
  reader.Read("name", out.Name);
  reader.Read("tags", out.Tags);
  return reader.status();
}

// VCAP_SERVICES is walked by hand because it maps labels, unknown beforehand, to lists of
// bindings. For {"a":[x,y],"b":null} the result has two bindings under "a" and an empty list under
// "b".
vantle::Status DecodeValue(const Ordered& value, SystemEnv& out) {
  FieldReader reader(value, "SystemEnv");
  if (const auto* services = reader.Find("VCAP_SERVICES")) {
    if (services->is_null()) {
      // An explicit null empties the map, whereas a missing key skips this whole block and leaves
      // the map as it was.
      out.VcapServices.clear();
    } else if (!services->is_object()) {
      reader.Mismatch("VCAP_SERVICES", *services, "object");
    } else {
      // Each label holds a list of service bindings.
      for (const auto& [label, bindings] : services->items()) {
        // operator[] creates the entry before the value is checked, so a label whose value is null
        // or not an array still appears, with an empty list. Labels already in the map that the
        // JSON does not mention are kept.
        auto& list = out.VcapServices[label];
        list.clear();
        if (bindings.is_null()) continue;
        if (!bindings.is_array()) {
          // A wrong type under one label is reported to the reader and the loop goes on, so the
          // remaining labels are still decoded.
          reader.Mismatch("VCAP_SERVICES", bindings, "array");
          continue;
        }
        // The list was cleared above, so resize builds every element afresh with its default
        // values and nothing of an earlier decode survives in it. Sizing first also makes list[i]
        // valid in the loop below.
        list.resize(bindings.size());
        // Note hands the element's status to the reader. The loop does not stop at a failing
        // binding, so the later ones are still decoded.
        for (std::size_t i = 0; i < bindings.size(); ++i) reader.Note(DecodeValue(bindings[i], list[i]));
      }
    }
  }
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, Limits& out) {
  FieldReader reader(value, "Limits");
  reader.Read("fds", out.FDS);
  reader.Read("mem", out.Mem);
  reader.Read("disk", out.Disk);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, VCAPAPP& out) {
  FieldReader reader(value, "VCAPAPP");
  reader.ReadRecord("limits", out.Limits, DecodeElement<models::Limits>);
  reader.Read("application_name", out.ApplicationName);
  reader.Read("application_uris", out.ApplicationURIs);
  reader.Read("name", out.Name);
  reader.Read("space_name", out.SpaceName);
  reader.Read("space_id", out.SpaceID);
  reader.Read("uris", out.URIs);
  reader.Read("users", out.Users);
  reader.Read("version", out.Version);
  reader.Read("application_version", out.ApplicationVersion);
  reader.Read("application_id", out.ApplicationID);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, AppEnv& out) {
  FieldReader reader(value, "AppEnv");
  reader.ReadRecord("VCAP_APPLICATION", out.VCAPApplication, DecodeElement<VCAPAPP>);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CFEnvResponse& out) {
  FieldReader reader(value, "CFEnvResponse");
  reader.ReadRecord("staging_env_json", out.StagingEnv, DecodeElement<StagingEnvJSON>);
  reader.ReadRecord("running_env_json", out.RunningEnv, DecodeElement<RunningEnvJSON>);
  // Kept as JSON like the map of the same key in AppsEntity, while the four groups around it are
  // decoded into records.
  ReadMap(reader, "environment_json", out.EnvironmentJSON);
  reader.ReadRecord("system_env_json", out.SystemEnv, DecodeElement<models::SystemEnv>);
  reader.ReadRecord("application_env_json", out.ApplicationEnv, DecodeElement<AppEnv>);
  return reader.status();
}

// The error body shares no key with CFEnvResponse, so the caller has to choose between the two
// records before decoding.
vantle::Status DecodeValue(const Ordered& value, CFEnvErrorResponse& out) {
  FieldReader reader(value, "CFEnvErrorResponse");
  reader.Read("code", out.Code);
  reader.Read("description", out.Description);
  reader.Read("error_code", out.ErrorCode);
  return reader.status();
}

}  // namespace corvel::models
