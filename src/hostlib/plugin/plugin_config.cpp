/*
 * Keeps one JSON object in memory, filled from its file by the first operation and written back by
 * each change. Reads go through Get, which copies the value out under the shared lock; the typed
 * getters convert that copy after the lock is released. Set and Erase go through Update, which
 * holds the exclusive lock until the save is done. Numbers become doubles both in Unmarshal and in
 * Set, so the getters meet a single number type.
 */
#include "hostlib/plugin/plugin_config.hpp"

#include <cmath>
#include <utility>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/common/json_encoder.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/configuration/disk_persistor.hpp"
#include "hostlib/configuration/value_conversion.hpp"
#include "hostlib/i18n/translate.hpp"

namespace vantle::plugin {
namespace {

using nlohmann::json;

// The settings hold every number as a 64-bit float, whatever its text looked like.
template <class Json>
json Normalized(const Json& value) {
  switch (value.type()) {
    // Integers beyond 2^53 may lose their last digits here: 9007199254740993 becomes
    // 9007199254740992.
    case nlohmann::detail::value_t::number_integer:
    case nlohmann::detail::value_t::number_unsigned:
    case nlohmann::detail::value_t::number_float: return value.template get<double>();
    case nlohmann::detail::value_t::boolean: return value.template get<bool>();
    case nlohmann::detail::value_t::string: return value.template get<std::string>();
    case nlohmann::detail::value_t::array: {
      json out = json::array();
      for (const auto& element : value) out.push_back(Normalized(element));
      return out;
    }
    case nlohmann::detail::value_t::object: {
      json out = json::object();
      for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = Normalized(it.value());
      return out;
    }
    // Null ends here, and so does any kind without a JSON form, such as binary data.
    default: return nullptr;
  }
}

// A number that JSON cannot write, if `value` holds one anywhere.
const json* FindNonFinite(const json& value) {
  // Searches depth first and stops at the first hit. The pointer refers into `value`, so it is
  // good only while that stays alive and unchanged.
  if (value.is_number_float() && !std::isfinite(value.get<double>())) return &value;
  if (value.is_structured()) {
    for (const auto& element : value) {
      if (const json* found = FindNonFinite(element)) return found;
    }
  }
  return nullptr;
}

// `value` is what Get returned, so a stored null arrives as missing and yields the default without
// an error. A null `error` therefore does not prove that the key exists.
template <class T, class Convert>
Converted<T> ConvertScalar(const std::string& key, const std::optional<json>& value, T defaultValue,
                           const char* expectedType, Convert convert) {
  if (!value) return {std::move(defaultValue), std::nullopt};
  if (auto converted = convert(*value)) return {std::move(*converted), std::nullopt};
  return {std::move(defaultValue), TypeError{key, expectedType}};
}

// All or nothing: one element that does not convert empties the whole result, so a caller never
// gets a shortened list. A single value is not taken for a list of one.
template <class T, class Convert>
Converted<std::vector<T>> ConvertList(const std::string& key, const std::optional<json>& value,
                                      const char* expectedType, Convert convert) {
  if (!value) return {{}, std::nullopt};
  const Converted<std::vector<T>> failed{{}, TypeError{key, expectedType}};
  if (!value->is_array()) return failed;
  std::vector<T> out;
  out.reserve(value->size());
  for (const auto& element : *value) {
    auto converted = convert(element);
    if (!converted) return failed;
    out.push_back(std::move(*converted));
  }
  return {std::move(out), std::nullopt};
}

}  // namespace

std::string TypeError::Error() const {
  return fmt::Sprintf("plugin config: %s - unable to convert value to type %s.", Key, ExpectedType);
}

// JSON has no notation for NaN or infinity, so the map is searched before encoding and one such
// number, however deep, stops the whole save.
Result<std::string> configData::Marshal() {
  if (const json* bad = FindNonFinite(values)) {
    return Fail("json: unsupported value: " + configuration::FormatFloat(bad->get<double>()));
  }
  // Plain `json` means the nlohmann type in this file, so the host's own JSON namespace is written
  // in full.
  vantle::json::EncodeOptions options;
  options.indent = 2;
  return vantle::json::Encode(values, options);
}

Status configData::Unmarshal(std::string_view bytes) {
  const auto parsed = vantle::json::Parse(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  // A document that is just null counts as no settings: it succeeds and leaves the map as it was.
  if (parsed->is_null()) return {};
  if (!parsed->is_object()) {
    return Fail("json: cannot unmarshal " + std::string(vantle::json::TypeName(*parsed)) +
                    " into value of type map[string]interface {}",
                ErrorKind::Decode);
  }
  // Keys are merged, not replaced as a set: reading {"a":1} over {"a":0,"b":2} leaves a at 1 and b
  // at 2.
  for (auto it = parsed->begin(); it != parsed->end(); ++it) values[it.key()] = Normalized(it.value());
  return {};
}

pluginConfigImpl::pluginConfigImpl(std::unique_ptr<configuration::Persistor> filePersistor)
    : persistor(std::move(filePersistor)) {}

// The caller must hold `lock`, shared or exclusive. Several readers can hold it together on the
// first call, so it is call_once that lets one of them fill `data` while the others wait.
void pluginConfigImpl::EnsureLoaded() {
  // The failure is raised outside call_once, so the load is never run twice.
  std::optional<vantle::Error> failure;
  std::call_once(initOnce, [&] {
    if (auto loaded = persistor->Load(data); !loaded) failure = loaded.error();
  });
  if (failure) RaiseOrderlyFailure(failure->message);
}

template <class Change>
Status pluginConfigImpl::Update(Change&& change) {
  // Held through the save, so that changes made by several threads reach the persistor one at a
  // time and in the order they were applied.
  std::unique_lock guard(lock);
  // Loading has to precede the change: Unmarshal merges the file over the map and would put the
  // old value back.
  EnsureLoaded();
  std::forward<Change>(change)(data.values);
  // The file is written even when nothing changed; the change stays in memory when it cannot be.
  if (auto saved = persistor->Save(data); !saved) {
    // The kind of the original error is passed on, so callers can still tell failures apart behind
    // the translated prefix.
    return Fail(i18n::T("Unable to save plugin config: ") + saved.error().message, saved.error().kind);
  }
  return {};
}

std::optional<json> pluginConfigImpl::Get(const std::string& key) {
  std::shared_lock guard(lock);
  EnsureLoaded();
  // Unlike operator[], find does not insert an absent key, which matters because other readers may
  // be in the map at the same time.
  const auto found = data.values.find(key);
  if (found == data.values.end() || found->is_null()) return std::nullopt;
  return *found;
}

bool pluginConfigImpl::Exists(const std::string& key) { return Get(key).has_value(); }

// The type is not compared: a stored text is returned even when the default is a number.
json pluginConfigImpl::GetWithDefault(const std::string& key, const json& defaultValue) {
  auto value = Get(key);
  return value ? std::move(*value) : defaultValue;
}

Status pluginConfigImpl::Set(const std::string& key, const json& value) {
  // Done before Update takes the lock, so copying a large value does not hold up readers. A null
  // is stored as a key that reads as missing; Erase removes the key itself.
  json stored = Normalized(value);
  return Update([&](json& values) { values[key] = std::move(stored); });
}

// Erasing an absent key is no error; the result depends on the save alone.
Status pluginConfigImpl::Erase(const std::string& key) {
  return Update([&](json& values) { values.erase(key); });
}

Converted<std::string> pluginConfigImpl::GetString(const std::string& key) { return GetStringWithDefault(key, ""); }

Converted<std::string> pluginConfigImpl::GetStringWithDefault(const std::string& key, const std::string& defaultValue) {
  return ConvertScalar<std::string>(key, Get(key), defaultValue, "string", configuration::ConvertToString);
}

Converted<bool> pluginConfigImpl::GetBool(const std::string& key) { return GetBoolWithDefault(key, false); }

Converted<bool> pluginConfigImpl::GetBoolWithDefault(const std::string& key, bool defaultValue) {
  return ConvertScalar<bool>(key, Get(key), defaultValue, "bool", configuration::ConvertToBool);
}

Converted<std::int64_t> pluginConfigImpl::GetInt(const std::string& key) { return GetIntWithDefault(key, 0); }

Converted<std::int64_t> pluginConfigImpl::GetIntWithDefault(const std::string& key, std::int64_t defaultValue) {
  // "int" appears only in the error text; the value is 64 bits wide.
  return ConvertScalar<std::int64_t>(key, Get(key), defaultValue, "int", configuration::ConvertToInt);
}

Converted<double> pluginConfigImpl::GetFloat(const std::string& key) { return GetFloatWithDefault(key, 0); }

Converted<double> pluginConfigImpl::GetFloatWithDefault(const std::string& key, double defaultValue) {
  return ConvertScalar<double>(key, Get(key), defaultValue, "float64", configuration::ConvertToFloat);
}

Converted<std::vector<std::string>> pluginConfigImpl::GetStringSlice(const std::string& key) {
  return ConvertList<std::string>(key, Get(key), "[]string", configuration::ConvertToString);
}

Converted<std::vector<std::int64_t>> pluginConfigImpl::GetIntSlice(const std::string& key) {
  return ConvertList<std::int64_t>(key, Get(key), "[]int", configuration::ConvertToInt);
}

Converted<std::vector<double>> pluginConfigImpl::GetFloatSlice(const std::string& key) {
  return ConvertList<double>(key, Get(key), "[]float64", configuration::ConvertToFloat);
}

// The converter accepts every element, so only a stored value that is not a list fails.
Converted<std::vector<json>> pluginConfigImpl::GetSlice(const std::string& key) {
  return ConvertList<json>(key, Get(key), "[]interface{}", [](const json& element) { return std::optional(element); });
}

// Only the top level is unpacked; nested objects and lists stay JSON values.
Converted<std::map<std::string, json>> pluginConfigImpl::GetStringMap(const std::string& key) {
  const auto value = Get(key);
  if (!value) return {{}, std::nullopt};
  if (!value->is_object()) return {{}, TypeError{key, "map[string]interface{}"}};
  std::map<std::string, json> out;
  for (auto it = value->begin(); it != value->end(); ++it) out.emplace(it.key(), it.value());
  return {std::move(out), std::nullopt};
}

// Stricter than GetStringMap: one entry that does not convert to text empties the whole map.
Converted<std::map<std::string, std::string>> pluginConfigImpl::GetStringMapString(const std::string& key) {
  const auto value = Get(key);
  if (!value) return {{}, std::nullopt};
  const Converted<std::map<std::string, std::string>> failed{{}, TypeError{key, "map[string]string"}};
  if (!value->is_object()) return failed;
  std::map<std::string, std::string> out;
  for (auto it = value->begin(); it != value->end(); ++it) {
    auto text = configuration::ConvertToString(it.value());
    if (!text) return failed;
    out.emplace(it.key(), std::move(*text));
  }
  return {std::move(out), std::nullopt};
}

// Returns the concrete class, which also offers GetSlice; the PluginConfig interface does not have
// it.
std::unique_ptr<pluginConfigImpl> NewPluginConfig(const std::string& filePath) {
  return std::make_unique<pluginConfigImpl>(std::make_unique<configuration::DiskPersistor>(filePath));
}

}  // namespace vantle::plugin
