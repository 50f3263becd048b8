// The errors of the unpacking, which name the archive entry they come from and
// show paths below the target directory as the user named it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace corvel::utils {

// "Unable to unpack 'ENTRY': DETAIL".
vantle::Error EntryError(std::string_view entry, std::string_view detail);

// The refusal of an entry whose way leads through the symbolic link at `path`.
vantle::Error LinkRefusal(std::string_view entry, std::string_view path);

// `destPath` ("." when empty) and `elements` joined with "/".
std::string Shown(std::string_view destPath, std::span<const std::string> elements);

}  // namespace corvel::utils
