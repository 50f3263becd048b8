#include "corvel/api/bearer_token.hpp"

namespace corvel::api {

namespace {

std::string CapitalizeFirstBearer(std::string_view token) {
  std::string result(token);
  if (const auto at = result.find("bearer"); at != std::string::npos) result[at] = 'B';
  return result;
}

}  // namespace

std::string cleanTokenForCorvel(std::string_view token) { return CapitalizeFirstBearer(token); }

std::string cleanTokenForOpenAPIValidator(std::string_view token) { return CapitalizeFirstBearer(token); }

}  // namespace corvel::api
