/*
 * Serves the content of embedded assets by name. A lookup rewrites the caller's name, searches the
 * table from its start and inflates the matching block anew, so the caller owns the returned text
 * and a repeated lookup decompresses again.
 */
#include "hostlib/i18n/asset_table.hpp"

#include <algorithm>

#include "hostlib/common/format.hpp"
#include "hostlib/i18n/gunzip.hpp"

namespace vantle::i18n {

Result<std::string> LookupAsset(AssetTable table, std::string_view name) {
  std::string canonical(name);
  std::replace(canonical.begin(), canonical.end(), '\\', '/');

  // Only the caller's name was rewritten, so a table entry matches when its own name is spelt with
  // "/" and the same letter case.
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const EmbeddedAsset& asset) { return asset.name == canonical; });
  if (found == table.end()) return Fail(fmt::Sprintf("Asset %s not found", name), ErrorKind::NotFound);

  const std::string_view block(reinterpret_cast<const char*>(found->data), found->size);
  auto content = Gunzip(block);
  if (!content) {
    // Both layers print the name as the caller wrote it, not the rewritten form.
    const std::string readError = fmt::Sprintf("Read %q: %v", name, content.error().message);
    return Fail(fmt::Sprintf("Asset %s can't read by error: %v", name, readError), ErrorKind::Decode);
  }
  return std::move(*content);
}

std::vector<std::string> AssetTableNames(AssetTable table) {
  std::vector<std::string> names;
  names.reserve(table.size());
  for (const EmbeddedAsset& asset : table) names.emplace_back(asset.name);
  return names;
}

}  // namespace vantle::i18n
