// The functions of the system's libzip that Unzip and the check of a downloaded
// archive call, resolved once from libzip.so.4 when first needed, so that the
// program starts without libzip and the compression libraries behind it.
#pragma once

#include <zip.h>

#include "hostlib/common/error.hpp"
#include "hostlib/platform/symbol_table.hpp"

namespace corvel::utils {

#define CORVEL_ZIP_SONAME "libzip.so.4"
inline constexpr const char* kZipSoname = CORVEL_ZIP_SONAME;
inline constexpr const char* kZipPackage = "libzip4";

// One line per function: the table member, named without the "zip_" prefix,
// and the function, whose own type the member has.
#define CORVEL_ZIP_FUNCTIONS(X)                                     \
  X(open, zip_open)                                                 \
  X(discard, zip_discard)                                           \
  X(get_num_entries, zip_get_num_entries)                           \
  X(get_name, zip_get_name)                                         \
  X(file_get_external_attributes, zip_file_get_external_attributes) \
  X(stat_index, zip_stat_index)                                     \
  X(compression_method_supported, zip_compression_method_supported) \
  X(fopen_index, zip_fopen_index)                                   \
  X(fread, zip_fread)                                               \
  X(fclose, zip_fclose)                                             \
  X(strerror, zip_strerror)                                         \
  X(file_strerror, zip_file_strerror)                               \
  X(error_init_with_code, zip_error_init_with_code)                 \
  X(error_strerror, zip_error_strerror)                             \
  X(error_fini, zip_error_fini)

struct ZipLibrary {
  VANTLE_SYMBOL_TABLE_BODY(CORVEL_ZIP_FUNCTIONS)
};

// libzip's table, loaded on the first call; later calls give the same outcome.
const vantle::Result<ZipLibrary>& SystemZip();

}  // namespace corvel::utils
