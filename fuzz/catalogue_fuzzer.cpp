// The quick catalogue reader against the JSON parser: whatever it accepts, the
// parser must read to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hostlib/i18n/catalogue_scanner.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

// Compares the two readings one way only: a text the scanner declines passes unchecked, while an
// accepted one must match in entry count, order, id and translation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = corvel::fuzz::AsText(data, size);
  const auto scanned = vantle::i18n::ScanCatalogue(text);
  if (!scanned) return 0;

  // With exceptions turned off, malformed text yields a discarded value, which is_array() rejects,
  // so the property check reports it instead of a throw.
  const auto document = nlohmann::json::parse(text, nullptr, false);
  FUZZ_CHECK(document.is_array() && document.size() == scanned->size(), "the parser reads the same array");
  for (std::size_t i = 0; i < scanned->size(); ++i) {
    const auto& entry = document[i];
    FUZZ_CHECK(entry.is_object() && entry.value("id", std::string()) == (*scanned)[i].first &&
                   entry.value("translation", std::string()) == (*scanned)[i].second,
               "the parser reads the same entry");
  }
  return 0;
}
