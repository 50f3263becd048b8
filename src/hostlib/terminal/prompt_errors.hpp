// The fixed errors a prompt reports for an answer that does not fit.
#pragma once

#include <string>

#include "hostlib/common/error.hpp"

namespace vantle::terminal {

inline const Error ErrInputEmpty{std::string("input is empty")};
inline const Error ErrInputNotNumber{std::string("input is not a number")};
inline const Error ErrInputNotFloatNumber{std::string("input is not a floating point number")};
inline const Error ErrInputNotBool{std::string("input must be 'y', 'n', 'yes' or 'no'")};
inline const Error ErrInputOutOfRange{std::string("input is out of range")};

// Errors are told apart by their text: a prompt error is one of the values above.
inline bool SameError(const Error& a, const Error& b) { return a.message == b.message; }

}  // namespace vantle::terminal
