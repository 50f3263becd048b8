// Decompression of one gzip stream (RFC 1952), with error texts in the style the
// asset lookups report.
#pragma once

#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace vantle::i18n {

// The decompressed bytes of `compressed`. Errors: "gzip: invalid header",
// "gzip: invalid checksum", "flate: corrupt input" and "unexpected EOF".
Result<std::string> Gunzip(std::string_view compressed);

}  // namespace vantle::i18n
