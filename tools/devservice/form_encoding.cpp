/*
 * Turns a query string or form body into decoded name/value pairs. The text is cut at "&" and "="
 * before anything is decoded, so an escaped "%26" or "%3D" ends up inside a name or value and
 * never splits one.
 */
#include "form_encoding.hpp"

#include "hostlib/http/percent_decoding.hpp"

namespace corvel::devservice {
namespace {

// A form is taken whatever it holds: a malformed escape stays as typed.
std::string DecodeFormPart(std::string_view part) {
  return vantle::http::PercentDecodeKeepingMalformed(part, vantle::http::PlusSign::Space);
}

}  // namespace

FormValues ParseFormValues(std::string_view text) {
  FormValues values;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view part = text.substr(0, amp);
    // At the last part npos + 1 would wrap to 0 and yield the same text for ever.
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (part.empty()) continue;
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c".
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      values.emplace_back(DecodeFormPart(part), std::string{});
    } else {
      values.emplace_back(DecodeFormPart(part.substr(0, eq)), DecodeFormPart(part.substr(eq + 1)));
    }
  }
  return values;
}

std::optional<std::string> FindValue(const FormValues& values, std::string_view name) {
  for (const auto& [key, value] : values) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace corvel::devservice
