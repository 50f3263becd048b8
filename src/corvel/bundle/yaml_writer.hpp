// Writes the bundled document as a YAML document with libyaml's emitter: block
// style, two-space indentation, key order kept, strings quoted where a plain
// scalar would read as another type, exact numbers as their text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "corvel/bundle/bundled_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// The document's text; nothing when it passes `maxBytes`, where writing stops.
vantle::Result<std::optional<std::string>> WriteYaml(const BundledTree& tree, std::size_t maxBytes);

}  // namespace corvel::bundle
