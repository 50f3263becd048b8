// Lookup in an embedded asset table: names use "/" whatever the caller wrote, and
// a found block comes back decompressed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostlib/common/error.hpp"
#include "hostlib/i18n/embedded_asset.hpp"

namespace vantle::i18n {

// The decompressed content of the asset `name` (backslashes read as slashes).
// Errors: "Asset <name> not found", and "Asset <name> can't read by error: ..."
// around the decompression's "Read \"<name>\": ..." when the block is damaged.
Result<std::string> LookupAsset(AssetTable table, std::string_view name);

// Every name of the table, in table order.
std::vector<std::string> AssetTableNames(AssetTable table);

}  // namespace vantle::i18n
