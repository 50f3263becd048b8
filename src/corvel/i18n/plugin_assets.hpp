// The plugin's embedded catalogue files, generated at build time from
// resources/i18n/plugin/.
#pragma once

#include "hostlib/i18n/embedded_asset.hpp"

namespace corvel::i18n {

// Every plugin catalogue, named "plugin/i18n/resources/<locale>.all.json".
vantle::i18n::AssetTable PluginAssets();

}  // namespace corvel::i18n
