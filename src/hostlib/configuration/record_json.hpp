// JSON forms of the records shared by both host configuration files (account,
// plugin repository, organisation with its quota, space), and the keeping of
// keys that a file holds but its record does not know.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/configuration/records.hpp"

namespace vantle::configuration {

using Json = nlohmann::ordered_json;

Json ToJson(const Account& account);
Json ToJson(const PluginRepo& repo);
Json ToJson(const QuotaFields& quota);
Json ToJson(const OrganizationFields& organization);
Json ToJson(const SpaceFields& space);
// An absent list is written as null, an empty one as [].
Json ToJson(const std::optional<std::vector<PluginRepo>>& repos);

// Each decoder merges `value` into `out` with the lenient rules of the files.
Status FromJson(const Json& value, Account& out);
Status FromJson(const Json& value, PluginRepo& out);
Status FromJson(const Json& value, QuotaFields& out);
Status FromJson(const Json& value, OrganizationFields& out);
Status FromJson(const Json& value, SpaceFields& out);

// Reads a list of plugin repositories under `key`: null makes it absent, a
// missing key leaves it as it is.
void ReadPluginRepos(json::FieldReader& reader, std::string_view key, std::optional<std::vector<PluginRepo>>& out);

// The members of `object` whose keys match none of `knownKeys`, in any letter
// case. The host and other plugins share these files and may keep such keys.
Json UnknownMembers(const Json& object, std::span<const std::string_view> knownKeys);

// Appends the members of `unknown` to `object` after its own keys.
void AppendMembers(Json& object, const Json& unknown);

}  // namespace vantle::configuration
