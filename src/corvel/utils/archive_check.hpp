// Tells whether a downloaded file is a complete zip archive, before it takes
// the place of an earlier one: an HTML page, a body cut short or an empty body
// must never replace a good archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvel/utils/zip_library.hpp"

namespace corvel::utils {

// Why the `size` bytes in the file `path` are not a complete zip archive, or
// nothing when they are one. With `libzip`, libzip opens the file with its
// consistency checks (the central directory reads and agrees with the local
// headers). Without it (the library is optional for a plain download), the end
// of central directory record is read by hand: it must close the file, and the
// central directory it points to must lie whole before it, hold as many entries
// as it says, and each entry must point at a local header.
std::optional<std::string> IncompleteArchiveReason(const std::string& path, std::uint64_t size,
                                                   const ZipLibrary* libzip);

// The same with the system's libzip when it can be loaded.
std::optional<std::string> IncompleteArchiveReason(const std::string& path, std::uint64_t size);

}  // namespace corvel::utils
