// JSON texts for the bundler: a walk that builds no tree (whether some object
// entry holding a string matches a test), and the reading into the bundler's
// tree, both refusing nesting deeper than kMaxDepth.
#pragma once

#include <functional>
#include <string_view>

#include "corvel/bundle/budget.hpp"
#include "corvel/bundle/compact_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// Calls `entry(key, value)` for every object entry whose value is a string and
// returns whether any call returned true. Fails when the text is not one JSON
// value or nests deeper than kMaxDepth.
vantle::Result<bool> AnyJsonStringEntry(std::string_view text,
                                        const std::function<bool(std::string_view key, std::string_view value)>& entry);

// The JSON value of `text`, objects in the order of their keys, its text kept
// in `store`; a key given twice keeps its first place and its last value. Its
// nodes are charged to `budget`; an integer past 64 bits keeps its exact value.
vantle::Result<NodeTree> ReadJsonNodes(std::string_view text, Budget& budget, TextStore& store);

}  // namespace corvel::bundle
