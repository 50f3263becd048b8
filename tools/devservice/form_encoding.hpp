// Percent-decoding of URL queries and form bodies into ordered name/value pairs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::devservice {

using FormValues = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&b=2" into decoded pairs, in order; a part without "=" has an empty
// value, a "+" is a space and a malformed escape is kept as typed.
FormValues ParseFormValues(std::string_view text);

// The first value stored under `name`.
std::optional<std::string> FindValue(const FormValues& values, std::string_view name);

}  // namespace corvel::devservice
