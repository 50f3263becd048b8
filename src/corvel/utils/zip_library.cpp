#include "corvel/utils/zip_library.hpp"

#include "hostlib/common/dlopen_note.hpp"
#include "hostlib/common/system_library.hpp"

namespace corvel::utils {

VANTLE_DLOPEN_NOTE(zipNote, R"json([{"soname":[")json" CORVEL_ZIP_SONAME R"json("],"feature":"unzip",)json"
                            R"json("description":"Unpacking generated SDK archives (generate --unzip) )json"
                            R"json(and checking downloaded ones",)json"
                            R"json("priority":"recommended"}])json");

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

const vantle::Result<ZipLibrary>& SystemZip() {
  static const vantle::Result<ZipLibrary> loaded = LoadZipLibrary();
  return loaded;
}

}  // namespace corvel::utils
