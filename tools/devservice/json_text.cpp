#include "json_text.hpp"

#include <utility>
#include <vector>

#include "hostlib/common/ordered_members.hpp"

namespace corvel::devservice {
namespace {

// Builds the tree from the parser's events. The parser's own building inserts
// each key through the ordered object's look-up, member by member, which makes
// reading an uploaded document of n members cost n squared.
class TreeReader {
 public:
  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(Json::number_integer_t value) { return Add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(value); }
  bool string(Json::string_t& value) { return Add(std::move(value)); }
  bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) {
    nodes_.OpenObject();
    return true;
  }
  bool key(Json::string_t& key) {
    nodes_.Key(std::move(key));
    return true;
  }
  bool end_object() {
    nodes_.Close();
    return true;
  }
  bool start_array(std::size_t) {
    nodes_.OpenArray();
    return true;
  }
  bool end_array() {
    nodes_.Close();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

  Json& root() { return nodes_.Root(); }
  const std::string& error() const { return error_; }

 private:
  bool Add(Json value) {
    nodes_.Add(std::move(value));
    return true;
  }

  vantle::json::OpenNodes nodes_;
  std::string error_;
};

}  // namespace

vantle::Result<Json> ParseJson(std::string_view text) {
  TreeReader reader;
  if (!Json::sax_parse(text.begin(), text.end(), &reader)) return vantle::Fail(reader.error(), vantle::ErrorKind::Decode);
  return std::move(reader.root());
}

std::string DumpJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace corvel::devservice
