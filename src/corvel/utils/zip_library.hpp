// The functions of the system's libzip that Unzip and the check of a downloaded
// archive call, resolved once from libzip.so.4 when first needed, so that the
// program starts without libzip and the compression libraries behind it.
#pragma once

#include <zip.h>

#include "hostlib/common/error.hpp"

namespace corvel::utils {

#define CORVEL_ZIP_SONAME "libzip.so.4"
inline constexpr const char* kZipSoname = CORVEL_ZIP_SONAME;
inline constexpr const char* kZipPackage = "libzip4";

// One line per function, named without its "zip_" prefix; the table member of
// that name has the function's own type.
#define CORVEL_ZIP_FUNCTIONS(X)     \
  X(open)                           \
  X(discard)                        \
  X(get_num_entries)                \
  X(get_name)                       \
  X(file_get_external_attributes)   \
  X(stat_index)                     \
  X(compression_method_supported)   \
  X(fopen_index)                    \
  X(fread)                          \
  X(fclose)                         \
  X(strerror)                       \
  X(file_strerror)                  \
  X(error_init_with_code)           \
  X(error_strerror)                 \
  X(error_fini)

struct ZipLibrary {
#define CORVEL_ZIP_MEMBER(name) decltype(&::zip_##name) name = nullptr;
  CORVEL_ZIP_FUNCTIONS(CORVEL_ZIP_MEMBER)
#undef CORVEL_ZIP_MEMBER
};

// Opens `soname` and resolves every function of the table. The error names the
// library and the Debian package that provides it.
vantle::Result<ZipLibrary> LoadZipLibrary(const char* soname = kZipSoname);

// The system's libzip, loaded on the first call; later calls give the same outcome.
const vantle::Result<ZipLibrary>& SystemZip();

}  // namespace corvel::utils
