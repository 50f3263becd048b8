/*
 * Turns environment variables into paths, treating an empty value like an unset one, and resolves
 * checkout files against one of them.
 */
#include "support/test_paths.hpp"

#include <cstdlib>
#include <string>

namespace corvel::testing {

std::filesystem::path PathFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::string("/nonexistent/unset-") + variable;
  return value;
}

std::filesystem::path SourcePath(std::string_view relative) {
  return PathFromEnvironment("CORVEL_SOURCE_DIR") / relative;
}

}  // namespace corvel::testing
