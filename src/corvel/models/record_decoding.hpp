// Shared decoding steps of the service records: a whole response body into one
// record, and the map-shaped fields that FieldReader has no reader for.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"
#include "hostlib/common/json_reader.hpp"

namespace corvel::models {

// A JSON object of arbitrary values, kept as it came (null when absent).
using JSONMap = nlohmann::ordered_json;

// Parses `body` and fills `out` from it. Every record type of this folder has a
// DecodeValue overload, found here by argument-dependent lookup.
template <class Record>
vantle::Status Decode(std::string_view body, Record& out) {
  auto parsed = vantle::json::Parse(body);
  if (!parsed) return std::unexpected(parsed.error());
  return DecodeValue(*parsed, out);
}

// Reads an object of arbitrary values; null empties the map, any other
// non-object value is a type error.
void ReadMap(vantle::json::FieldReader& reader, std::string_view key, JSONMap& out);

// Reads a list whose absence must stay visible (written back as null later): a
// missing or null key leaves no list, an array gives a list, even an empty one.
template <class T, class DecodeElement>
void ReadOptionalList(vantle::json::FieldReader& reader, std::string_view key,
                      std::optional<std::vector<T>>& out, DecodeElement decode) {
  const auto* value = reader.Find(key);
  if (!value) return;
  if (value->is_null()) {
    out.reset();
    return;
  }
  if (!value->is_array()) {
    reader.Mismatch(key, *value, "array");
    return;
  }
  std::vector<T> list;
  reader.ReadList(key, list, decode);
  out = std::move(list);
}

}  // namespace corvel::models
