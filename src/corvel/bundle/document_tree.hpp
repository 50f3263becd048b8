// The tree a bundled document is built in, and the bounds every reader of the
// bundler keeps so that no input costs more than linear time or blows the stack.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvel/utils/yaml_reading.hpp"
#include "hostlib/common/ordered_members.hpp"

namespace corvel::bundle {

// Objects keep the key order of the text they were read from.
using Tree = nlohmann::ordered_json;

// Text: a file of any other kind (a description in Markdown, a code sample),
// whose whole text is the value of a reference to it.
enum class DocumentFormat { Json, Yaml, Text };

using vantle::json::AppendMember;
using vantle::json::OpenNodes;

// Real documents nest a few dozen levels; deeper nesting is refused (YAML's
// scanner is quadratic in the depth of flow collections, and the bundler walks
// trees recursively). The same bound as every other YAML reading of corvel.
inline constexpr int kMaxDepth = static_cast<int>(utils::kMaxYamlNesting);

}  // namespace corvel::bundle
