#include "json_text.hpp"

namespace corvel::devservice {

vantle::Result<Json> ParseJson(std::string_view text) {
  // The parser reports its position and reason only through its exception.
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    return vantle::Fail(error.what(), vantle::ErrorKind::Decode);
  }
}

std::string DumpJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace corvel::devservice
