// Fixture rules that replace the answer of matching requests with a fixed
// status and body, to drive a client into its error and retry paths.
#pragma once

#include <string_view>
#include <vector>

#include "fixture.hpp"
#include "host_router.hpp"

namespace corvel::devservice {

// "*" matches any run of characters within one path segment, "**" any run at all.
bool PathPatternMatches(std::string_view pattern, std::string_view path);

class RouteOverrides {
 public:
  explicit RouteOverrides(std::vector<RouteOverride> rules);

  // The first rule that matches and still has uses left, counting this use.
  const RouteOverride* Take(std::string_view method, ServiceKind service, std::string_view path);

 private:
  std::vector<RouteOverride> rules_;
  std::vector<int> used_;
};

}  // namespace corvel::devservice
