// The host library's embedded catalogue files, generated at build time from
// resources/i18n/host/.
#pragma once

#include "hostlib/i18n/embedded_asset.hpp"

namespace vantle::i18n {

// Every host catalogue, named "i18n/resources/<locale>.all.json".
AssetTable HostAssets();

}  // namespace vantle::i18n
