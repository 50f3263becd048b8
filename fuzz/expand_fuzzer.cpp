// {{.NAME}} expansion of catalogue texts, with the template and the values
// taken from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostlib/i18n/translate.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

namespace {

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return !(name.front() >= '0' && name.front() <= '9');
}

}  // namespace

// Input: NUL-separated: the template, then name and value pairs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = corvel::fuzz::SplitParts(corvel::fuzz::AsText(data, size), 9);
  vantle::i18n::Values values;
  for (std::size_t i = 1; i + 1 < parts.size(); i += 2) values[std::string(parts[i])] = std::string(parts[i + 1]);

  const std::string_view text = parts.front();
  const std::string expanded = vantle::i18n::Expand(text, values);
  if (text.find("{{") == std::string_view::npos) {
    FUZZ_CHECK(expanded == text, "a text without a placeholder comes back unchanged");
  }

  // A placeholder is replaced by its value, as it is, and nothing around it changes.
  if (parts.size() > 2 && IsPlainName(parts[1])) {
    const std::string name(parts[1]);
    const std::string around = vantle::i18n::Expand("<{{." + name + "}}>", values);
    FUZZ_CHECK(around == "<" + values.at(name) + ">", "a placeholder expands to its value");
  }
  return 0;
}
