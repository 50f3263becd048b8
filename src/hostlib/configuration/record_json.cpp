/*
 * Translates the shared records to and from JSON, and carries keys that a record does not know
 * from one object to another. Encoders build nested records by calling the encoder of the inner
 * type. Decoders pass each field through a FieldReader and return its final status, so one bad
 * field does not stop the following reads. UnknownMembers picks out the foreign keys of an object,
 * and AppendMembers can put them back into a newly encoded one.
 */
#include "hostlib/configuration/record_json.hpp"

#include "hostlib/common/ascii_case.hpp"

#include <algorithm>

namespace vantle::configuration {

Json ToJson(const Account& account) {
  // An ordered_json object keeps insertion order, so the order of these assignments is the order
  // in which the keys are written. The same holds for the other encoders.
  Json out = Json::object();
  out["GUID"] = account.GUID;
  out["Name"] = account.Name;
  out["Owner"] = account.Owner;
  return out;
}

Json ToJson(const PluginRepo& repo) {
  Json out = Json::object();
  out["Name"] = repo.Name;
  out["URL"] = repo.URL;
  return out;
}

Json ToJson(const QuotaFields& quota) {
  Json out = Json::object();
  // The only key that can be left out; the other quota fields are written even when they are zero,
  // false or empty.
  if (!quota.GUID.empty()) out["guid"] = quota.GUID;
  out["name"] = quota.Name;
  out["memory_limit"] = quota.MemoryLimitInMB;
  out["instance_memory_limit"] = quota.InstanceMemoryLimitInMB;
  out["total_routes"] = quota.RoutesLimit;
  out["total_services"] = quota.ServicesLimit;
  out["non_basic_services_allowed"] = quota.NonBasicServicesAllowed;
  out["app_instance_limit"] = quota.AppInstanceLimit;
  return out;
}

Json ToJson(const OrganizationFields& organization) {
  Json out = Json::object();
  out["GUID"] = organization.GUID;
  out["Name"] = organization.Name;
  out["QuotaDefinition"] = ToJson(organization.QuotaDefinition);
  return out;
}

Json ToJson(const SpaceFields& space) {
  Json out = Json::object();
  out["GUID"] = space.GUID;
  out["Name"] = space.Name;
  out["AllowSSH"] = space.AllowSSH;
  return out;
}

Json ToJson(const std::optional<std::vector<PluginRepo>>& repos) {
  if (!repos) return nullptr;
  Json out = Json::array();
  for (const PluginRepo& repo : *repos) out.push_back(ToJson(repo));
  return out;
}

Status FromJson(const Json& value, Account& out) {
  json::FieldReader reader(value, "Account");
  reader.Read("GUID", out.GUID);
  reader.Read("Name", out.Name);
  reader.Read("Owner", out.Owner);
  return reader.status();
}

Status FromJson(const Json& value, PluginRepo& out) {
  json::FieldReader reader(value, "PluginRepo");
  reader.Read("Name", out.Name);
  reader.Read("URL", out.URL);
  return reader.status();
}

Status FromJson(const Json& value, QuotaFields& out) {
  json::FieldReader reader(value, "QuotaFields");
  reader.Read("guid", out.GUID);
  reader.Read("name", out.Name);
  reader.Read("memory_limit", out.MemoryLimitInMB);
  reader.Read("instance_memory_limit", out.InstanceMemoryLimitInMB);
  reader.Read("total_routes", out.RoutesLimit);
  reader.Read("total_services", out.ServicesLimit);
  reader.Read("non_basic_services_allowed", out.NonBasicServicesAllowed);
  reader.Read("app_instance_limit", out.AppInstanceLimit);
  return reader.status();
}

Status FromJson(const Json& value, OrganizationFields& out) {
  json::FieldReader reader(value, "OrganizationFields");
  reader.Read("GUID", out.GUID);
  reader.Read("Name", out.Name);
  // The lambda selects the QuotaFields overload among the functions named FromJson. The quota's
  // status goes back to the outer reader.
  reader.ReadRecord("QuotaDefinition", out.QuotaDefinition,
                    [](const Json& v, QuotaFields& q) { return FromJson(v, q); });
  return reader.status();
}

Status FromJson(const Json& value, SpaceFields& out) {
  json::FieldReader reader(value, "SpaceFields");
  reader.Read("GUID", out.GUID);
  reader.Read("Name", out.Name);
  reader.Read("AllowSSH", out.AllowSSH);
  return reader.status();
}

void ReadPluginRepos(json::FieldReader& reader, std::string_view key, std::optional<std::vector<PluginRepo>>& out) {
  const Json* value = reader.Find(key);
  if (!value) return;
  if (value->is_null()) {
    out.reset();
    return;
  }
  if (!value->is_array()) {
    // The mismatch is handed to the reader and the existing list stays as it was.
    reader.Mismatch(key, *value, "[]PluginRepo");
    return;
  }
  // Entries are decoded into blank records rather than over the old list, so a field missing from
  // an entry stays empty and does not inherit an earlier repository's value.
  std::vector<PluginRepo> repos(value->size());
  // A failed entry is noted but keeps its slot: three entries with a bad second one still give a
  // list of three.
  for (std::size_t i = 0; i < value->size(); ++i) reader.Note(FromJson((*value)[i], repos[i]));
  out = std::move(repos);
}

Json UnknownMembers(const Json& object, std::span<const std::string_view> knownKeys) {
  Json unknown = Json::object();
  if (!object.is_object()) return unknown;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Case is ignored, so with "Region" among the known keys a member "region" is not returned as
    // unknown. Otherwise both spellings could end up in the same object.
    const bool known = std::ranges::any_of(knownKeys, [&](std::string_view k) { return EqualFold(k, it.key()); });
    if (!known) unknown[it.key()] = it.value();
  }
  return unknown;
}

void AppendMembers(Json& object, const Json& unknown) {
  if (!unknown.is_object()) return;
  // Assignment by key adds a new member at the end, but a key already present with the same
  // spelling has its value replaced in place. Pass only members that UnknownMembers left over if
  // the object's own values must win.
  for (auto it = unknown.begin(); it != unknown.end(); ++it) object[it.key()] = it.value();
}

}  // namespace vantle::configuration
