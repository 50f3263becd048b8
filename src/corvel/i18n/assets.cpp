/*
 * Binds the host library's generic asset lookup and name listing to the plugin's own table,
 * `PluginAssets()`.
 */
#include "corvel/i18n/assets.hpp"

#include "corvel/i18n/plugin_assets.hpp"
#include "hostlib/i18n/asset_table.hpp"

namespace corvel::i18n {

vantle::Result<std::string> Asset(std::string_view name) { return vantle::i18n::LookupAsset(PluginAssets(), name); }

std::vector<std::string> AssetNames() { return vantle::i18n::AssetTableNames(PluginAssets()); }

}  // namespace corvel::i18n
