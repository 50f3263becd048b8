// The shape of an unsigned decimal number as C, Go and YAML read it, for readers
// that must tell a number from other text before converting it.
#pragma once

#include <string_view>

namespace vantle {

// Whether `text` is digits with an optional fraction, or a fraction alone, and an
// optional exponent: "1", "1.", ".5", "2.5e-3". No sign, no spaces, no "inf".
bool IsDecimalNumber(std::string_view text);

}  // namespace vantle
