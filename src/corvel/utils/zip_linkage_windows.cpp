// On Windows libzip is linked into the executable: the table holds its own
// functions, and nothing can be missing.
#include "corvel/utils/zip_library.hpp"

namespace corvel::utils {

const vantle::Result<ZipLibrary>& SystemZip() {
  static const vantle::Result<ZipLibrary> linked = [] {
    ZipLibrary table;
#define CORVEL_ZIP_LINKED(name) table.name = &::zip_##name;
    CORVEL_ZIP_FUNCTIONS(CORVEL_ZIP_LINKED)
#undef CORVEL_ZIP_LINKED
    return table;
  }();
  return linked;
}

}  // namespace corvel::utils
