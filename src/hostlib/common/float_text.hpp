// The shortest decimal text of a double that reads back to the same value.
#pragma once

#include <string>

namespace vantle::fmt {

// Plain decimal notation, never an exponent ("12345678901234567000", "0.0001").
std::string ShortestFixed(double value);
// Exponent notation with the shortest digits ("1.2345e+21"), exponent as C writes it.
std::string ShortestScientific(double value);

}  // namespace vantle::fmt
