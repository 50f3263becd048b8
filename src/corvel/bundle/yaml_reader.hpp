// Reads YAML into the bundler's tree, keeping key order: plain scalars are typed
// as YAML 1.2's core schema does (null, booleans, numbers; a number other than
// a 64-bit integer keeps its text, see number_text.hpp), aliases are copied.
#pragma once

#include <functional>
#include <string_view>

#include "corvel/bundle/budget.hpp"
#include "corvel/bundle/compact_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// The first document of `text`, its nodes (aliases expanded) charged to
// `budget`. Fails on a syntax error, nesting deeper than kMaxDepth, or a charge
// the budget refuses (its reason is the error, and the budget's refusal()).
vantle::Result<Tree> ReadYaml(std::string_view text, Budget& budget);
// The same as nodes, their text kept in `store`.
vantle::Result<NodeTree> ReadYamlNodes(std::string_view text, Budget& budget, TextStore& store);
// The same against a budget of its own.
vantle::Result<Tree> ReadYaml(std::string_view text);

// Walks the mapping entries of the first document without building a tree, and
// calls `entry(key, value)` for each entry whose key and value are scalars; the
// walk stops early when `entry` returns true. Returns whether it stopped so, or
// an error when the text is no YAML or nests deeper than kMaxDepth.
vantle::Result<bool> AnyYamlScalarEntry(std::string_view text,
                                         const std::function<bool(std::string_view key, std::string_view value)>& entry);

// Whether a plain scalar reads as something other than a string (null, a
// boolean or a number) under YAML 1.1 or 1.2, so that a string with this text
// must be quoted.
bool PlainScalarIsTyped(std::string_view text);

}  // namespace corvel::bundle
