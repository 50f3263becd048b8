// printf-style formatting with the verbs the host's texts use: %v %s %d %q %T %x
// %f %t %c %%, widths and precisions, and the %!verb(MISSING) style markers for
// arguments that are missing, surplus or of the wrong kind.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vantle::fmt {

// One formatting argument: a value together with the type name that %T prints.
class Arg {
 public:
  using Value = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string>;

  Arg() : typeName_("<nil>") {}
  Arg(std::nullptr_t) : typeName_("<nil>") {}
  Arg(bool v) : value_(v), typeName_("bool") {}
  template <std::signed_integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Arg(I v) : value_(static_cast<std::int64_t>(v)), typeName_(sizeof(I) == 8 ? "int64" : "int") {
    if constexpr (std::same_as<I, int>) typeName_ = "int";
  }
  template <std::unsigned_integral U>
    requires(!std::same_as<U, bool>)
  Arg(U v) : value_(static_cast<std::uint64_t>(v)), typeName_(sizeof(U) == 8 ? "uint64" : "uint") {}
  Arg(double v) : value_(v), typeName_("float64") {}
  Arg(float v) : value_(static_cast<double>(v)), typeName_("float32") {}
  Arg(const char* v) : value_(std::string(v ? v : "")), typeName_("string") {}
  Arg(std::string v) : value_(std::move(v)), typeName_("string") {}
  Arg(std::string_view v) : value_(std::string(v)), typeName_("string") {}

  const Value& value() const { return value_; }
  const char* typeName() const { return typeName_; }

 private:
  Value value_;
  const char* typeName_;
};

// Formats `format` with `args` the way Go's fmt.Sprintf does.
std::string Sprintf(std::string_view format, std::span<const Arg> args);

template <class... Ts>
std::string Sprintf(std::string_view format, Ts&&... args) {
  const std::array<Arg, sizeof...(Ts)> list{Arg(std::forward<Ts>(args))...};
  return Sprintf(format, std::span<const Arg>(list));
}

// Go's fmt.Sprint: default forms, a space between two operands when neither is a string.
std::string Sprint(std::span<const Arg> args);
// Go's fmt.Sprintln: default forms separated by spaces, then a line feed.
std::string Sprintln(std::span<const Arg> args);

// The default textual form of one value (what %v prints).
std::string DefaultForm(const Arg& arg);

// Go's strconv.Quote: a double-quoted string literal with Go escapes.
std::string Quote(std::string_view text);

}  // namespace vantle::fmt
