// On Linux libzip is the system's, opened by its soname when first needed and
// declared in the executable's .note.dlopen.
#include "corvel/utils/zip_library.hpp"
#include "hostlib/common/dlopen_note.hpp"

namespace corvel::utils {

VANTLE_DLOPEN_NOTE(zipNote, R"json([{"soname":[")json" CORVEL_ZIP_SONAME R"json("],"feature":"unzip",)json"
                            R"json("description":"Unpacking generated SDK archives (generate --unzip) )json"
                            R"json(and checking downloaded ones",)json"
                            R"json("priority":"recommended"}])json");

const vantle::Result<ZipLibrary>& SystemZip() {
  static const vantle::Result<ZipLibrary> loaded = vantle::LoadSymbolTable<ZipLibrary>(kZipSoname, kZipPackage);
  return loaded;
}

}  // namespace corvel::utils
