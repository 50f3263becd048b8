// Walks a JSON text without building a tree: whether it is one JSON value
// nested at most kMaxDepth levels, and whether some object entry holding a
// string matches a test.
#pragma once

#include <functional>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// Calls `entry(key, value)` for every object entry whose value is a string and
// returns whether any call returned true. Fails when the text is not one JSON
// value or nests deeper than kMaxDepth.
vantle::Result<bool> AnyJsonStringEntry(std::string_view text,
                                        const std::function<bool(std::string_view key, std::string_view value)>& entry);

}  // namespace corvel::bundle
