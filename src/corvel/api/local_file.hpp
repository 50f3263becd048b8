// Whole-file reading and writing for the clients, with error texts that name the
// operation and the file ("open spec.yaml: no such file or directory").
#pragma once

#include <string>

#include "hostlib/common/error.hpp"

namespace corvel::api {

vantle::Result<std::string> ReadLocalFile(const std::string& path);

// Creates the file (permission 0644, less the umask) or replaces its content.
vantle::Status WriteLocalFile(const std::string& path, const std::string& content);

}  // namespace corvel::api
