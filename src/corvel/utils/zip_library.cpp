/*
 * Opens libzip under the given soname and looks its functions up one after another into a table; a
 * failure to open or to resolve is returned in place of the table.
 */
#include "corvel/utils/zip_library.hpp"

#include "hostlib/platform/system_library.hpp"

namespace corvel::utils {

vantle::Result<ZipLibrary> LoadZipLibrary(const char* soname) {
  auto library = vantle::SystemLibrary::Open(soname, kZipPackage);
  if (!library) return std::unexpected(library.error());
  ZipLibrary table;
  vantle::Status resolved;
#define CORVEL_ZIP_RESOLVE(name) \
  if (resolved) resolved = library->Resolve(table.name, "zip_" #name);
  CORVEL_ZIP_FUNCTIONS(CORVEL_ZIP_RESOLVE)
#undef CORVEL_ZIP_RESOLVE
  if (!resolved) return std::unexpected(resolved.error());
  return table;
}

}  // namespace corvel::utils
