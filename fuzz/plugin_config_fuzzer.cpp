// Per-plugin configuration: a settings file of arbitrary bytes loaded through
// the store, every key read through each typed getter, and a change saved.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/configuration/persistor.hpp"
#include "hostlib/configuration/value_conversion.hpp"
#include "hostlib/plugin/plugin_config.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

namespace {

using vantle::Status;
using vantle::configuration::DataInterface;

// The settings file, kept in memory by the harness. Loading follows the disk
// persistor: bytes that do not decode are replaced by the map as it then stands.
class MemoryFile final : public vantle::configuration::Persistor {
 public:
  explicit MemoryFile(std::string& bytes) : bytes_(bytes) {}

  bool Exists() override { return true; }
  Status Load(DataInterface& data) override {
    if (data.Unmarshal(bytes_)) return {};
    return Save(data);
  }
  Status Save(DataInterface& data) override {
    auto written = data.Marshal();
    if (!written) return std::unexpected(written.error());
    bytes_ = std::move(*written);
    return {};
  }

 private:
  std::string& bytes_;
};

void ReadThroughEveryGetter(vantle::plugin::pluginConfigImpl& config, const std::string& key) {
  (void)config.Exists(key);
  (void)config.GetWithDefault(key, nullptr);
  (void)config.GetBool(key);
  (void)config.GetBoolWithDefault(key, true);
  (void)config.GetInt(key);
  (void)config.GetIntWithDefault(key, 7);
  (void)config.GetIntSlice(key);
  (void)config.GetFloatSlice(key);
  (void)config.GetFloatWithDefault(key, 1.5);
  (void)config.GetStringSlice(key);
  (void)config.GetStringMap(key);
  (void)config.GetStringMapString(key);
  (void)config.GetStringWithDefault(key, "default");
  (void)config.GetSlice(key);

  // A number's text is the shortest one that reads back to the same number.
  const auto value = config.Get(key);
  const auto number = config.GetFloat(key);
  const auto text = config.GetString(key);
  if (value && value->is_number() && !number.error && !text.error && std::isfinite(number.value)) {
    const auto reread = vantle::configuration::ParseFloat(text.value);
    FUZZ_CHECK(reread && *reread == number.value, "a number's text reads back to the number");
  }
}

}  // namespace

// Input: a key, NUL, the settings file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = corvel::fuzz::SplitParts(corvel::fuzz::AsText(data, size), 2);
  const std::string chosenKey(parts.size() > 1 ? parts.front() : std::string_view("key"));
  std::string file(parts.back());

  std::vector<std::string> keys{chosenKey};
  vantle::plugin::configData onDisk;
  if (onDisk.Unmarshal(file)) {
    for (auto it = onDisk.values.begin(); it != onDisk.values.end(); ++it) keys.push_back(it.key());
  }

  try {
    vantle::plugin::pluginConfigImpl config(std::make_unique<MemoryFile>(file));
    for (const auto& key : keys) ReadThroughEveryGetter(config, key);

    // A saved change leaves a file that reads back to what was saved.
    const auto previous = config.Get(chosenKey);
    if (config.Set(chosenKey, previous ? *previous : nlohmann::json("value"))) {
      vantle::plugin::configData reread;
      FUZZ_CHECK(reread.Unmarshal(file).has_value(), "the store reads the file it wrote");
      // Bytes that are not UTF-8 are written as U+FFFD, so only the second writing
      // may differ from the first, and only in how it spells the same JSON.
      const auto rewritten = reread.Marshal();
      FUZZ_CHECK(rewritten && nlohmann::json::parse(*rewritten) == nlohmann::json::parse(file),
                 "writing, reading and writing again keeps the settings");
    }
    (void)config.Erase(chosenKey);
  } catch (const vantle::ExitRequest&) {
    // A settings file that cannot be loaded ends the command: an orderly way out.
  }
  return 0;
}
