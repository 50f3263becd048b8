/*
 * Copies an object-valued field out of a record being decoded; an absent key or a mistyped value
 * leaves `out` untouched.
 */
#include "corvel/models/record_decoding.hpp"

namespace corvel::models {

void ReadMap(vantle::json::FieldReader& reader, std::string_view key, JSONMap& out) {
  const auto* value = reader.Find(key);
  if (!value) return;
  if (value->is_null()) {
    out = JSONMap::object();
    return;
  }
  if (!value->is_object()) {
    reader.Mismatch(key, *value, "object");
    return;
  }
  out = *value;
}

}  // namespace corvel::models
