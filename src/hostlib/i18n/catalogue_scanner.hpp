// A quick reader for the usual shape of a catalogue: a JSON array of objects
// whose values are all strings. Every run of the program reads one or two
// catalogues before its first line of output, and building a JSON document for
// them cost more than the rest of start-up together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantle::i18n {

using CatalogueEntries = std::vector<std::pair<std::string, std::string>>;

// The ("id", "translation") pairs of `json`, in order. Returns nothing when the
// text is anything else (not JSON, other value types, an entry without both
// texts), so that the full JSON parser judges it and says what is wrong. Whatever
// it accepts, the full parser reads the same way.
std::optional<CatalogueEntries> ScanCatalogue(std::string_view json);

}  // namespace vantle::i18n
