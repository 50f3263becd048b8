// The JSON encoder for every byte form the program writes: keys in the order the
// value holds them, compact or indented, "<", ">" and "&" as \u003c \u003e \u0026,
// U+2028 and U+2029 escaped, numbers in their shortest form.
#pragma once

#include <nlohmann/json.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::json {

using Ordered = nlohmann::ordered_json;

struct EncodeOptions {
  int indent = 0;          // spaces per level; 0 writes the compact form
  std::string prefix;      // written at the start of every line after the first
  bool escapeHTML = true;  // write < > & as \u003c \u003e \u0026

  // The usual indented form: `spaces` per level, no prefix, HTML characters escaped.
  static EncodeOptions Indented(int spaces) {
    EncodeOptions options;
    options.indent = spaces;
    return options;
  }
};

// Encodes a value. Objects keep their key order; empty objects and arrays are
// written as {} and []; floating-point numbers use the shortest text that reads
// back to the same value, in exponent form only below 1e-6 or from 1e21 on.
std::string Encode(const Ordered& value, const EncodeOptions& options = {});
std::string Encode(const nlohmann::json& value, const EncodeOptions& options = {});

// The same, stopped as soon as the text passes `maxBytes`: nothing then. A
// small value can have a very large indented form (every level of nesting
// indents each line below it), so a caller with a bound learns of it before
// the whole text is in memory.
std::optional<std::string> EncodeWithin(const Ordered& value, const EncodeOptions& options, std::size_t maxBytes);

// A number that no native type of the value holds exactly, such as an integer
// past 64 bits, kept as its JSON text (decimal digits, "-" before them) and
// written as it is. It sits in the value's binary slot, which no JSON or YAML
// text fills.
Ordered ExactNumber(std::string_view text);
// The text of such a number, or nothing when `value` is none.
std::optional<std::string_view> ExactNumberText(const Ordered& value);

// A JSON string literal with the encoder's escaping.
std::string QuoteString(std::string_view text, bool escapeHTML = true);

// Re-indents JSON text with `indent` spaces per level, keeping key order and the
// text of every number. Fails when the text is not one JSON value.
bool Reindent(std::string_view text, int indent, std::string& out);

}  // namespace vantle::json
