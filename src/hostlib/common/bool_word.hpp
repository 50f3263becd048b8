// The words that stand for true and false in flags and settings files: those
// Go's strconv.ParseBool accepts, as the host reads them.
#pragma once

#include <optional>
#include <string_view>

namespace vantle {

// "1", "t", "T", "TRUE", "true", "True" and their "0"/"f"/"false" counterparts.
std::optional<bool> ParseBool(std::string_view word);

}  // namespace vantle
