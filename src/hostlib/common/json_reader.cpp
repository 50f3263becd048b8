#include "hostlib/common/json_reader.hpp"

#include "hostlib/common/ascii_case.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace vantle::json {

namespace {

// The memory of the tree Parse would build, estimated from the parser's events:
// a value's place in its container (with the room containers keep to grow), a
// container's own storage, a member's key, and the text of strings too long to
// be stored inline. The walk stops once the estimate passes the bound.
class TreeWeight : public nlohmann::json_sax<nlohmann::ordered_json> {
 public:
  explicit TreeWeight(std::size_t bound) : bound_(bound) {}

  bool null() override { return Add(kPlace); }
  bool boolean(bool) override { return Add(kPlace); }
  bool number_integer(number_integer_t) override { return Add(kPlace); }
  bool number_unsigned(number_unsigned_t) override { return Add(kPlace); }
  bool number_float(number_float_t, const string_t&) override { return Add(kPlace); }
  bool string(string_t& value) override { return Add(kPlace + kStorage + Outside(value)); }
  bool binary(binary_t&) override { return Add(kPlace); }
  bool start_object(std::size_t) override { return Add(kPlace + kStorage); }
  bool key(string_t& value) override { return Add(kMember + Outside(value)); }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return Add(kPlace + kStorage); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool fits() const { return weight_ <= bound_; }

 private:
  static constexpr std::size_t kPlace = 32;
  static constexpr std::size_t kStorage = 32;
  static constexpr std::size_t kMember = 48;
  static constexpr std::size_t kInlineText = 15;

  static std::size_t Outside(const string_t& text) { return text.size() > kInlineText ? text.size() + 1 : 0; }
  bool Add(std::size_t bytes) {
    weight_ += bytes;
    return weight_ <= bound_;
  }

  std::size_t bound_;
  std::size_t weight_ = 0;
};

// Whether the tree of `text` would take at most `bound` bytes. A text that does
// not parse passes: the parse that follows says why.
bool TreeFitsWithin(std::string_view text, std::size_t bound) {
  TreeWeight weight(bound);
  try {
    nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &weight);
  } catch (const nlohmann::json::exception&) {
  }
  return weight.fits();
}

}  // namespace

Result<nlohmann::ordered_json> Parse(std::string_view text) {
  // The parser takes a NUL byte for the end of the text; raw NUL is never JSON.
  if (const std::size_t at = text.find('\0'); at != std::string_view::npos) {
    return Fail("invalid character '\\x00' at byte " + std::to_string(at + 1), ErrorKind::Decode);
  }
  // A first pass, which builds nothing, weighs the tree before it is built:
  // only for a text large enough that its tree could pass the bound at all
  // (no value costs more than 22 times its text, a comma included), so that
  // answers and host files of ordinary size are read once.
  constexpr std::size_t kMostTreeBytesPerTextByte = 22;
  if (const std::size_t bound = MaxParsedBytes(text.size());
      text.size() > bound / kMostTreeBytesPerTextByte && !TreeFitsWithin(text, bound)) {
    return Fail("the JSON text holds too many values for its " + std::to_string(text.size()) +
                    " bytes: read, it would take more than " + std::to_string(bound) + " bytes",
                ErrorKind::Decode);
  }
  try {
    return nlohmann::ordered_json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    std::string message = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag; keep the reason.
    if (const std::size_t close = message.find("] "); message.starts_with("[json.exception") && close != std::string::npos) {
      message.erase(0, close + 2);
    }
    return Fail(message, ErrorKind::Decode);
  }
}

std::string_view TypeName(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::detail::value_t::null: return "null";
    case nlohmann::detail::value_t::boolean: return "bool";
    case nlohmann::detail::value_t::number_integer:
    case nlohmann::detail::value_t::number_unsigned:
    case nlohmann::detail::value_t::number_float: return "number";
    case nlohmann::detail::value_t::string: return "string";
    case nlohmann::detail::value_t::array: return "array";
    case nlohmann::detail::value_t::object: return "object";
    default: return "value";
  }
}

FieldReader::FieldReader(const nlohmann::ordered_json& value, std::string recordName)
    : value_(value), recordName_(std::move(recordName)) {
  if (!value_.is_object() && !value_.is_null()) {
    error_ = Error("json: cannot unmarshal " + std::string(TypeName(value_)) + " into value of type " + recordName_,
                   ErrorKind::Decode);
  }
}

const nlohmann::ordered_json* FieldReader::Find(std::string_view key) const {
  if (!value_.is_object()) return nullptr;
  // Every key that matches, exactly or in another letter case, is applied in
  // document order, so the last one wins.
  const nlohmann::ordered_json* found = nullptr;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (EqualFold(it.key(), key)) found = &it.value();
  }
  return found;
}

void FieldReader::Note(const Status& s) {
  if (!s && !error_) error_ = s.error();
}

void FieldReader::Mismatch(std::string_view key, const nlohmann::ordered_json& value, std::string_view wanted) {
  if (error_) return;
  std::string shown(TypeName(value));
  if (value.is_number()) shown += " " + value.dump();
  error_ = Error("json: cannot unmarshal " + shown + " into field " + recordName_ + "." + std::string(key) +
                     " of type " + std::string(wanted),
                 ErrorKind::Decode);
}

Status FieldReader::status() const {
  if (error_) return std::unexpected(*error_);
  return {};
}

void FieldReader::Read(std::string_view key, std::string& out) {
  const auto* v = Find(key);
  if (!v || v->is_null()) return;
  if (!v->is_string()) return Mismatch(key, *v, "string");
  out = v->get<std::string>();
}

void FieldReader::Read(std::string_view key, bool& out) {
  const auto* v = Find(key);
  if (!v || v->is_null()) return;
  if (!v->is_boolean()) return Mismatch(key, *v, "bool");
  out = v->get<bool>();
}

void FieldReader::Read(std::string_view key, std::int64_t& out) {
  const auto* v = Find(key);
  if (!v || v->is_null()) return;
  if (v->is_number_integer() && !v->is_number_unsigned()) {
    out = v->get<std::int64_t>();
  } else if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(v->get<std::uint64_t>());
  } else {
    Mismatch(key, *v, "int64");
  }
}

void FieldReader::Read(std::string_view key, std::uint64_t& out) {
  const auto* v = Find(key);
  if (!v || v->is_null()) return;
  if (v->is_number_unsigned()) {
    out = v->get<std::uint64_t>();
  } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    out = static_cast<std::uint64_t>(v->get<std::int64_t>());
  } else {
    Mismatch(key, *v, "uint64");
  }
}

void FieldReader::Read(std::string_view key, double& out) {
  const auto* v = Find(key);
  if (!v || v->is_null()) return;
  if (!v->is_number()) return Mismatch(key, *v, "float64");
  out = v->get<double>();
}

void FieldReader::Read(std::string_view key, std::vector<std::string>& out) {
  const auto* v = Find(key);
  if (!v) return;
  if (v->is_null()) {
    out.clear();
    return;
  }
  if (!v->is_array()) return Mismatch(key, *v, "[]string");
  out.assign(v->size(), std::string());
  for (std::size_t i = 0; i < v->size(); ++i) {
    const auto& element = (*v)[i];
    if (element.is_string()) {
      out[i] = element.get<std::string>();
    } else if (!element.is_null()) {
      Mismatch(key, element, "string");
    }
  }
}

void FieldReader::Read(std::string_view key, std::vector<std::int64_t>& out) {
  const auto* v = Find(key);
  if (!v) return;
  if (v->is_null()) {
    out.clear();
    return;
  }
  if (!v->is_array()) return Mismatch(key, *v, "[]int");
  out.assign(v->size(), 0);
  for (std::size_t i = 0; i < v->size(); ++i) {
    const auto& element = (*v)[i];
    if (element.is_number_integer() &&
        (!element.is_number_unsigned() ||
         element.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
      out[i] = element.get<std::int64_t>();
    } else if (!element.is_null()) {
      Mismatch(key, element, "int");
    }
  }
}

void FieldReader::Read(std::string_view key, nlohmann::ordered_json& out) {
  const auto* v = Find(key);
  if (!v || v->is_null()) return;
  out = *v;
}

}  // namespace vantle::json
