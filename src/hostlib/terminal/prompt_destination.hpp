// What a prompt stores its answer into: yes/no, integers, floating-point numbers,
// texts or a dynamic value holding one of these; other types do not compile.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "hostlib/common/error.hpp"
#include "hostlib/common/format.hpp"

namespace vantle::terminal {

// A value whose type is chosen at run time; the answer is converted to the
// type it currently holds.
using DynamicValue = std::variant<bool, std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t,
                                  std::uint16_t, std::uint32_t, std::uint64_t, float, double, std::string>;

template <class T>
concept CharacterType = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
                        std::same_as<T, char16_t> || std::same_as<T, char32_t>;

template <class T>
concept PromptDestination = std::same_as<T, bool> || (std::integral<T> && !CharacterType<T>) ||
                            std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::string> ||
                            std::same_as<T, DynamicValue>;

// A reference to a destination variable, whatever its type.
using DestinationRef =
    std::variant<bool*, signed char*, short*, int*, long*, long long*, unsigned char*, unsigned short*, unsigned*,
                 unsigned long*, unsigned long long*, float*, double*, std::string*, DynamicValue*>;

// Go-style type name of the referenced variable, such as "*int64" or "*string".
std::string DestinationTypeName(const DestinationRef& dest);

// The destination's current value as a formatting argument; a dynamic value
// gives the value it holds.
fmt::Arg CurrentValue(const DestinationRef& dest);

// Whether the destination is, or currently holds, a yes/no.
bool HoldsBool(const DestinationRef& dest);

// Converts an answer into the destination. On failure the destination is
// unchanged and the error is one of the prompt errors.
Status ConvertAnswer(const std::string& answer, const DestinationRef& dest);

}  // namespace vantle::terminal
