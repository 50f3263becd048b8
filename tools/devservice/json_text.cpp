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
    frames_.emplace_back();
    return true;
  }
  bool key(Json::string_t& key) {
    frames_.back().key = std::move(key);
    return true;
  }
  bool end_object() {
    Json object = frames_.back().members.Take();
    frames_.pop_back();
    return Add(std::move(object));
  }
  bool start_array(std::size_t) {
    frames_.emplace_back();
    frames_.back().array = Json::array();
    return true;
  }
  bool end_array() {
    Json array = std::move(frames_.back().array);
    frames_.pop_back();
    return Add(std::move(array));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json array;  // an array being read; null while an object is
    std::string key;
    vantle::json::OrderedMembers members;
  };

  bool Add(Json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
    } else if (Frame& top = frames_.back(); top.array.is_array()) {
      top.array.push_back(std::move(value));
    } else {
      // A key given twice keeps its first place and its last value.
      top.members.Add(std::move(top.key), std::move(value));
    }
    return true;
  }

  std::vector<Frame> frames_;
  Json root_;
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
