// Reads the first document of a YAML text into a JSON tree, with YAML 1.2
// core typing of plain scalars (null, booleans, numbers), keys in order.
#pragma once

#include <string_view>

#include "hostlib/common/error.hpp"
#include "json_text.hpp"

namespace corvel::devservice {

vantle::Result<Json> ReadYaml(std::string_view text);

}  // namespace corvel::devservice
