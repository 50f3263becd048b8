// The token form the developer service expects: the scheme word written
// "Bearer", whatever case the host stored it in.
#pragma once

#include <string>
#include <string_view>

namespace corvel::api {

// The first "bearer" of the text, if any, becomes "Bearer"; nothing else changes.
std::string cleanTokenForCorvel(std::string_view token);
std::string cleanTokenForOpenAPIValidator(std::string_view token);

}  // namespace corvel::api
