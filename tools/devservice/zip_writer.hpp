// Writes a zip archive in memory from a list of files (and the folders that
// hold them), for the SDK downloads.
#pragma once

#include <string>
#include <vector>

#include "hostlib/common/error.hpp"

namespace corvel::devservice {

struct ZipEntry {
  std::string name;     // "folder/file.txt"; a name ending in "/" is a folder
  std::string content;  // ignored for folders
};

vantle::Result<std::string> WriteZip(const std::vector<ZipEntry>& entries);

}  // namespace corvel::devservice
