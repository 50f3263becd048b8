// What the tests of the host's files look at once a file is written: its
// permission bits and how many entries a folder holds (nothing left behind).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace corvel::testing {

// The permission bits of `path` (07777 of its mode); none when it cannot be read.
std::optional<unsigned> ModeOf(const std::filesystem::path& path);

// How many entries `directory` holds.
std::size_t EntriesIn(const std::filesystem::path& directory);

}  // namespace corvel::testing
