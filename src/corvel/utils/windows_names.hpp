// Archive entry names that Windows would read another way than the archive
// means them: a device, a stream of another file, another drive, a climb out
// through "\", or a name Windows shortens. Unpacking on Windows refuses them.
#pragma once

#include <optional>
#include <string_view>

namespace corvel::utils {

// Why Windows would misread the entry name `entry` ("/"-separated as archives
// write it), or nothing when it reads it as meant.
std::optional<std::string_view> WindowsNameProblem(std::string_view entry);

}  // namespace corvel::utils
