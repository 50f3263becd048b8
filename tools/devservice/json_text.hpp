// JSON text in and out for the stand-in: parsing that reports failures as
// values, and serialisation that never throws on bytes that are not UTF-8.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"

namespace corvel::devservice {

using Json = nlohmann::ordered_json;

vantle::Result<Json> ParseJson(std::string_view text);

// Compact form; invalid UTF-8 is replaced by U+FFFD.
std::string DumpJson(const Json& value);

}  // namespace corvel::devservice
