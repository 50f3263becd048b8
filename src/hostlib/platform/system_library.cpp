/*
 * Builds the text for a failed open and a failed symbol lookup alike: the reason first, then the
 * install command.
 */
#include "hostlib/platform/system_library.hpp"

namespace vantle {

std::string MissingLibraryMessage(const std::string& soname, const std::string& package, const std::string& reason) {
  return "Unable to load the system library " + soname + " (" + reason + ").\nInstall the Debian package " +
         package + ", for example with: sudo apt-get install " + package;
}

}  // namespace vantle
