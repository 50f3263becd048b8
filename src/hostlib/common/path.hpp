// Path arithmetic: cleaning and joining as the host CLI does it, with the
// system's separator (hostlib/platform/path_rules.hpp).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vantle::path {

// Lexical cleaning: repeated separators collapse, "." elements drop, ".." removes
// the element before it (not above the root), and the empty path becomes ".".
std::string Clean(std::string_view path);

// Joins the non-empty parts with the separator and cleans the result; all parts empty give "".
std::string Join(std::initializer_list<std::string_view> parts);

// True when `child`, once cleaned, lies strictly below the cleaned `parent`.
bool IsStrictlyInside(std::string_view parent, std::string_view child);

// The same two rules for the paths of URLs, which are written with '/' alone
// and have no volume, whatever the system.
std::string CleanSlashed(std::string_view path);
bool IsStrictlyInsideSlashed(std::string_view parent, std::string_view child);

}  // namespace vantle::path
