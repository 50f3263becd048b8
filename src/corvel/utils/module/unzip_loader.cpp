// Unzip for the executables: libzip and the libraries behind it load slower than
// the rest of the program, so the executables bring in the archive module only
// when a command unpacks an SDK. This definition takes the place of the one
// linked into the tests.
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/module/unzip_module.hpp"
#include "corvel/utils/unzip.hpp"
#include "hostlib/common/module_loader.hpp"

namespace corvel::utils {

vantle::Status Unzip(std::string_view zipFilename, std::string_view destPath) {
  static const auto entry = vantle::LoadModuleEntry<UnzipEntry>(kUnzipModuleFileName, kUnzipModuleEntry);
  if (!entry) return std::unexpected(entry.error());
  vantle::Status result;
  (*entry)(zipFilename.data(), zipFilename.size(), destPath.data(), destPath.size(), &corvel::i18n::GetT(),
            &result);
  return result;
}

}  // namespace corvel::utils
