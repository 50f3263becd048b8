// Writes the bundler's tree as a YAML document with libyaml's emitter: block
// style, two-space indentation, key order kept, strings quoted where a plain
// scalar would read as another type.
#pragma once

#include <string>

#include "corvel/bundle/document_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

vantle::Result<std::string> WriteYaml(const Tree& tree);

}  // namespace corvel::bundle
