// The plugin's catalogue assets: lookup by name and the directory they live in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostlib/common/error.hpp"

namespace corvel::i18n {

// The directory of the plugin catalogues inside the asset table: "plugin",
// "i18n" and "resources" joined with the path separator.
inline constexpr std::string_view resourcePath = "plugin/i18n/resources";

// The decompressed plugin asset `name` (backslashes read as slashes). Errors:
// "Asset <name> not found" and "Asset <name> can't read by error: ...".
vantle::Result<std::string> Asset(std::string_view name);

// Every plugin asset name, in no particular order.
std::vector<std::string> AssetNames();

}  // namespace corvel::i18n
