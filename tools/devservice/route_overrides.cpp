/*
 * Picks the fixture rule, if any, that answers a request in place of the normal handling. Take
 * tries the rules in order, using PathPatternMatches for the path, and counts each use.
 */
#include "route_overrides.hpp"

namespace corvel::devservice {

bool PathPatternMatches(std::string_view pattern, std::string_view path) {
  // Literal characters are consumed in a loop; only wildcards recurse.
  while (!pattern.empty() && pattern.front() != '*') {
    if (path.empty() || path.front() != pattern.front()) return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
  }
  if (pattern.empty()) return path.empty();
  // Must be tested before the single star, which would also match this prefix.
  if (pattern.substr(0, 2) == "**") {
    const std::string_view rest = pattern.substr(2);
    for (std::size_t skip = 0; skip <= path.size(); ++skip) {
      if (PathPatternMatches(rest, path.substr(skip))) return true;
    }
    return false;
  }
  const std::string_view rest = pattern.substr(1);
  for (std::size_t skip = 0; skip <= path.size(); ++skip) {
    if (PathPatternMatches(rest, path.substr(skip))) return true;
    if (skip < path.size() && path[skip] == '/') break;
  }
  return false;
}

// The count reads rules_, as the parameter has already been moved from; rules_ must therefore stay
// declared before used_.
RouteOverrides::RouteOverrides(std::vector<RouteOverride> rules) : rules_(std::move(rules)), used_(rules_.size(), 0) {}

const RouteOverride* RouteOverrides::Take(std::string_view method, ServiceKind service, std::string_view path) {
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const RouteOverride& rule = rules_[i];
    if (!rule.method.empty() && rule.method != method) continue;
    if (!rule.service.empty() && rule.service != ServiceName(service)) continue;
    if (!PathPatternMatches(rule.pathPattern, path)) continue;
    // A used-up rule lets later ones match; without a limit it never runs out.
    if (rule.times && used_[i] >= *rule.times) continue;
    ++used_[i];
    return &rule;
  }
  return nullptr;
}

}  // namespace corvel::devservice
