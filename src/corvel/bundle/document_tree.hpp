// The tree a bundled document is built in, and the bounds every reader of the
// bundler keeps so that no input costs more than linear time or blows the stack.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvel/utils/yaml_reading.hpp"

namespace corvel::bundle {

// Objects keep the key order of the text they were read from.
using Tree = nlohmann::ordered_json;

enum class DocumentFormat { Json, Yaml };

// Adds `key` at the end of `object`, which must not hold it yet. The tree's
// own insertion looks for the key first, one comparison per member: building
// an object of n members that way costs n squared.
inline void AppendMember(Tree& object, std::string key, Tree value) {
  using Members = std::vector<std::pair<const std::string, Tree>>;
  static_cast<Members&>(object.get_ref<Tree::object_t&>()).emplace_back(std::move(key), std::move(value));
}

// Real documents nest a few dozen levels; deeper nesting is refused (YAML's
// scanner is quadratic in the depth of flow collections, and the bundler walks
// trees recursively). The same bound as every other YAML reading of corvel.
inline constexpr int kMaxDepth = static_cast<int>(utils::kMaxYamlNesting);

}  // namespace corvel::bundle
