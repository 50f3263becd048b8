// The shape of the asset tables that the build generates from the catalogue
// files: each entry names one gzip-compressed block compiled into the program.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vantle::i18n {

struct EmbeddedAsset {
  std::string_view name;       // e.g. "i18n/resources/en_US.all.json"
  const unsigned char* data;   // gzip stream (RFC 1952)
  std::size_t size;
};

using AssetTable = std::span<const EmbeddedAsset>;

}  // namespace vantle::i18n
