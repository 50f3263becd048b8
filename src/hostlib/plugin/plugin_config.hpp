// PluginConfig: a plugin's own settings, a JSON key-value file in its plugin
// directory, with typed getters that convert between text, numbers and booleans.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/data_interface.hpp"
#include "hostlib/configuration/persistor.hpp"

namespace vantle::plugin {

// A stored value that does not convert to the type asked for.
struct TypeError {
  std::string Key;
  std::string ExpectedType;  // "string", "bool", "int", "float64", "[]string", ...

  std::string Error() const;  // "plugin config: <key> - unable to convert value to type <type>."
};

// A getter's answer: always a usable value (the converted one, or the default when
// the key is missing or does not convert), and the error in the latter case.
template <class T>
struct Converted {
  T value;
  std::optional<TypeError> error;
};

class PluginConfig {
 public:
  virtual ~PluginConfig() = default;

  // A key is missing when it is absent or holds null.
  virtual Status Erase(const std::string& key) = 0;
  virtual bool Exists(const std::string& key) = 0;
  virtual std::optional<nlohmann::json> Get(const std::string& key) = 0;
  virtual Converted<bool> GetBool(const std::string& key) = 0;
  virtual Converted<bool> GetBoolWithDefault(const std::string& key, bool defaultValue) = 0;
  virtual Converted<double> GetFloat(const std::string& key) = 0;
  virtual Converted<std::vector<double>> GetFloatSlice(const std::string& key) = 0;
  virtual Converted<double> GetFloatWithDefault(const std::string& key, double defaultValue) = 0;
  virtual Converted<std::int64_t> GetInt(const std::string& key) = 0;
  virtual Converted<std::vector<std::int64_t>> GetIntSlice(const std::string& key) = 0;
  virtual Converted<std::int64_t> GetIntWithDefault(const std::string& key, std::int64_t defaultValue) = 0;
  virtual Converted<std::string> GetString(const std::string& key) = 0;
  virtual Converted<std::map<std::string, nlohmann::json>> GetStringMap(const std::string& key) = 0;
  virtual Converted<std::map<std::string, std::string>> GetStringMapString(const std::string& key) = 0;
  virtual Converted<std::vector<std::string>> GetStringSlice(const std::string& key) = 0;
  virtual Converted<std::string> GetStringWithDefault(const std::string& key, const std::string& defaultValue) = 0;
  virtual nlohmann::json GetWithDefault(const std::string& key, const nlohmann::json& defaultValue) = 0;
  virtual Status Set(const std::string& key, const nlohmann::json& value) = 0;
};

// The settings map as its file holds it: one JSON object, keys in ascending
// order, numbers as 64-bit floating-point values.
class configData final : public configuration::DataInterface {
 public:
  Result<std::string> Marshal() override;
  Status Unmarshal(std::string_view bytes) override;

  nlohmann::json values = nlohmann::json::object();
};

class pluginConfigImpl final : public PluginConfig {
 public:
  // Nothing is read until the first operation.
  explicit pluginConfigImpl(std::unique_ptr<configuration::Persistor> persistor);

  Status Erase(const std::string& key) override;
  bool Exists(const std::string& key) override;
  std::optional<nlohmann::json> Get(const std::string& key) override;
  Converted<bool> GetBool(const std::string& key) override;
  Converted<bool> GetBoolWithDefault(const std::string& key, bool defaultValue) override;
  Converted<double> GetFloat(const std::string& key) override;
  Converted<std::vector<double>> GetFloatSlice(const std::string& key) override;
  Converted<double> GetFloatWithDefault(const std::string& key, double defaultValue) override;
  Converted<std::int64_t> GetInt(const std::string& key) override;
  Converted<std::vector<std::int64_t>> GetIntSlice(const std::string& key) override;
  Converted<std::int64_t> GetIntWithDefault(const std::string& key, std::int64_t defaultValue) override;
  Converted<std::string> GetString(const std::string& key) override;
  Converted<std::map<std::string, nlohmann::json>> GetStringMap(const std::string& key) override;
  Converted<std::map<std::string, std::string>> GetStringMapString(const std::string& key) override;
  Converted<std::vector<std::string>> GetStringSlice(const std::string& key) override;
  Converted<std::string> GetStringWithDefault(const std::string& key, const std::string& defaultValue) override;
  nlohmann::json GetWithDefault(const std::string& key, const nlohmann::json& defaultValue) override;
  Status Set(const std::string& key, const nlohmann::json& value) override;

  // Any list, unchanged.
  Converted<std::vector<nlohmann::json>> GetSlice(const std::string& key);

 private:
  // Runs the first load. A file that cannot be loaded ends the command.
  void EnsureLoaded();
  // Changes the map under the exclusive lock and writes the file.
  template <class Change>
  Status Update(Change&& change);

  std::once_flag initOnce;
  std::shared_mutex lock;
  configData data;
  std::unique_ptr<configuration::Persistor> persistor;
};

// The settings of the plugin kept in the file at `filePath`.
std::unique_ptr<pluginConfigImpl> NewPluginConfig(const std::string& filePath);

}  // namespace vantle::plugin
