// On Windows libzip is linked into the executable: the table holds its own
// functions, and nothing can be missing.
#include "corvel/utils/zip_library.hpp"

namespace corvel::utils {

const vantle::Result<ZipLibrary>& SystemZip() {
  static const vantle::Result<ZipLibrary> linked = VANTLE_LINKED_SYMBOL_TABLE(ZipLibrary, CORVEL_ZIP_FUNCTIONS);
  return linked;
}

}  // namespace corvel::utils
