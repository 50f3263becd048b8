// Replacing a file's content so that a crash or a full disk never leaves it half
// written: the bytes go to a temporary file beside it that is renamed over it.
#pragma once

#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace vantle::configuration {

// Writes `bytes` as the new content of the file at `path`. An existing file keeps
// its permission bits, a new one gets mode 0600. When `path` is a symbolic link,
// the file it points to is replaced and the link stays. The directory must exist.
// On failure the old content is untouched and no temporary file is left behind.
Status WriteFileSafely(const std::string& path, std::string_view bytes);

// Follows symbolic links from `path` to the file they finally name (which may not
// exist yet), so that a configuration file kept elsewhere through a link stays there.
Result<std::string> ResolveSymbolicLinks(const std::string& path);

}  // namespace vantle::configuration
