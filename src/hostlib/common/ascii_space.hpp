// Trimming the ends of a text: of the six ASCII white-space characters (those
// std::isspace knows in the C locale, whatever locale the process is in), or of
// a set of characters the caller names.
#pragma once

#include <string_view>

namespace vantle {

// " \t\n\v\f\r"
inline constexpr std::string_view kASCIISpace = " \t\n\v\f\r";

inline bool IsASCIISpace(char c) { return kASCIISpace.find(c) != std::string_view::npos; }

// `text` without the characters of `characters` at either end; a view into `text`.
std::string_view TrimAnyOf(std::string_view text, std::string_view characters);

// `text` without ASCII white space at either end: names put together from
// parts that may be empty, descriptions, header values.
inline std::string_view TrimASCIISpace(std::string_view text) { return TrimAnyOf(text, kASCIISpace); }

}  // namespace vantle
