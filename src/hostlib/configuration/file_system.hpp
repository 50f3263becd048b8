// The file-system calls the configuration stores make, with failures turned into
// ready-to-show errors ("open <path>: permission denied") that keep their kind.
#pragma once

#include <string>
#include <sys/types.h>

#include "hostlib/common/error.hpp"

namespace vantle::configuration {

// An error for a failed system call `operation` on `path` with errno `errnum`.
// EACCES and EPERM give ErrorKind::PermissionDenied, ENOENT ErrorKind::NotFound.
Error SystemError(const std::string& operation, const std::string& path, int errnum);

// Creates `directory` and any missing parents with `mode`. An existing directory
// is fine; an existing file in the way is an error.
Status MakeDirectories(const std::string& directory, mode_t mode);

// The whole content of the file at `path`.
Result<std::string> ReadWholeFile(const std::string& path);

// Whether something exists at `path`; true also when it cannot be examined, so
// that only a file known to be missing counts as missing.
bool PathExists(const std::string& path);

// The directory part of `path` ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace vantle::configuration
