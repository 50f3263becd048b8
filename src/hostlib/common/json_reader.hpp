// Decoding JSON objects into records the lenient way the host's files and the
// services' answers need: keys match exactly or else without regard to case, a
// missing or null key leaves the field alone, and a value of the wrong type is
// reported while every other field is still filled.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"

namespace vantle::json {

// The most memory, in bytes, that Parse lets the tree of a text of `size`
// bytes take. A parsed value costs memory out of proportion to its text (an
// empty object, three bytes with its comma, takes some 70 bytes), so a text
// that holds little else would cost twenty times its size; the bound keeps a
// parse to its text and 32 MiB more. A text of real records passes up to
// several MiB, far more than any answer or file read this way holds.
inline constexpr std::size_t MaxParsedBytes(std::size_t size) { return size + (std::size_t{32} << 20); }

// Parses `text` as one JSON value, keeping the key order of objects. A text
// whose tree would take more memory than MaxParsedBytes allows is refused as
// it is read, before it does.
Result<nlohmann::ordered_json> Parse(std::string_view text);

// Reads the fields of one JSON object. Each Read looks up `key`; when present and
// not null it converts the value into `out`, otherwise `out` keeps its value (a
// null list or map is emptied, as a null slice or map is). The first type mismatch
// is remembered and later reads go on.
class FieldReader {
 public:
  // `value` must outlive the reader. A value that is not an object reads nothing,
  // and is itself a type error unless it is null.
  FieldReader(const nlohmann::ordered_json& value, std::string recordName);

  void Read(std::string_view key, std::string& out);
  void Read(std::string_view key, bool& out);
  void Read(std::string_view key, std::int64_t& out);
  void Read(std::string_view key, std::uint64_t& out);
  void Read(std::string_view key, double& out);
  void Read(std::string_view key, std::vector<std::string>& out);
  void Read(std::string_view key, std::vector<std::int64_t>& out);
  // Any JSON value, kept as it is (maps of arbitrary values, nested documents).
  void Read(std::string_view key, nlohmann::ordered_json& out);

  // A nested record or list of records: `decode(value, out)` fills one element and
  // reports its own first error, which is kept if it is the first one here.
  template <class T, class Decode>
  void ReadRecord(std::string_view key, T& out, Decode decode) {
    if (const auto* v = Find(key)) {
      if (v->is_null()) return;
      Note(decode(*v, out));
    }
  }
  template <class T, class Decode>
  void ReadList(std::string_view key, std::vector<T>& out, Decode decode) {
    const auto* v = Find(key);
    if (!v) return;
    if (v->is_null()) { out.clear(); return; }
    if (!v->is_array()) { Mismatch(key, *v, "array"); return; }
    out.assign(v->size(), T{});
    for (std::size_t i = 0; i < v->size(); ++i) Note(decode((*v)[i], out[i]));
  }

  // The value under `key` (exact match first, then any case), or null.
  const nlohmann::ordered_json* Find(std::string_view key) const;

  // The first error met, if any.
  const std::optional<Error>& error() const { return error_; }
  Status status() const;

  void Note(const Status& s);
  void Mismatch(std::string_view key, const nlohmann::ordered_json& value, std::string_view wanted);

 private:
  const nlohmann::ordered_json& value_;
  std::string recordName_;
  std::optional<Error> error_;
};

// The JSON type name used in decoding errors ("string", "number", "object", ...).
std::string_view TypeName(const nlohmann::ordered_json& value);

}  // namespace vantle::json
