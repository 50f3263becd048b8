/*
 * Builds the messages of a failed unpacking: LinkRefusal words only its detail and passes it
 * through EntryError, so both share one prefix, while Shown supplies printable paths.
 */
#include "corvel/utils/unzip_errors.hpp"

namespace corvel::utils {

vantle::Error EntryError(std::string_view entry, std::string_view detail) {
  std::string message = "Unable to unpack '";
  message += entry;
  message += "': ";
  message += detail;
  return vantle::Error(std::move(message));
}

vantle::Error LinkRefusal(std::string_view entry, std::string_view path) {
  std::string detail = "'";
  detail += path;
  detail += "' is a symbolic link; it could lead outside the target";
  return EntryError(entry, detail);
}

std::string Shown(std::string_view destPath, std::span<const std::string> elements) {
  // Without the "." an empty destPath and the element "a" would show as "/a", an absolute path.
  std::string shown(destPath.empty() ? "." : destPath);
  for (const std::string& element : elements) {
    shown += '/';
    shown += element;
  }
  return shown;
}

}  // namespace corvel::utils
