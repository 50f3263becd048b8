#include "corvel/bundle/json_scan.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "corvel/bundle/document_tree.hpp"

namespace corvel::bundle {
namespace {

class EntryScanner {
 public:
  using json = nlohmann::json;

  explicit EntryScanner(const std::function<bool(std::string_view, std::string_view)>& entry) : entry_(entry) {}

  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(json::number_integer_t) { return Value(); }
  bool number_unsigned(json::number_unsigned_t) { return Value(); }
  bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
  bool string(json::string_t& value) {
    if (hasKey_ && entry_(key_, value)) found_ = true;
    return Value();
  }
  bool binary(json::binary_t&) { return Value(); }
  bool start_object(std::size_t) { return Open(); }
  bool key(json::string_t& key) {
    key_ = key;
    hasKey_ = true;
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    std::string message = error.what();
    if (const std::size_t close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
    error_ = vantle::Error(message.empty() ? "invalid JSON at byte " + std::to_string(position) : message,
                           vantle::ErrorKind::Decode);
    return false;
  }

  bool found() const { return found_; }
  const std::optional<vantle::Error>& error() const { return error_; }

 private:
  bool Value() {
    hasKey_ = false;
    return true;
  }
  bool Open() {
    hasKey_ = false;
    if (++depth_ > kMaxDepth) {
      error_ = vantle::Error("nested deeper than " + std::to_string(kMaxDepth) + " levels", vantle::ErrorKind::Decode);
      return false;
    }
    return true;
  }
  bool Close() {
    --depth_;
    hasKey_ = false;
    return true;
  }

  const std::function<bool(std::string_view, std::string_view)>& entry_;
  std::string key_;
  bool hasKey_ = false;
  bool found_ = false;
  int depth_ = 0;
  std::optional<vantle::Error> error_;
};

}  // namespace

vantle::Result<bool> AnyJsonStringEntry(std::string_view text,
                                        const std::function<bool(std::string_view key, std::string_view value)>& entry) {
  if (const std::size_t at = text.find('\0'); at != std::string_view::npos) {
    return vantle::Fail("invalid character '\\x00' at byte " + std::to_string(at + 1), vantle::ErrorKind::Decode);
  }
  EntryScanner scanner(entry);
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &scanner);
  } catch (const nlohmann::json::exception& e) {
    return vantle::Fail(e.what(), vantle::ErrorKind::Decode);
  }
  if (!parsed) {
    return std::unexpected(scanner.error().value_or(vantle::Error("invalid JSON", vantle::ErrorKind::Decode)));
  }
  return scanner.found();
}

}  // namespace corvel::bundle
