/*
 * Opens a libcurl by soname and looks up its functions, giving a full table or an error.
 */
#include "hostlib/http/curl_library.hpp"

#include "hostlib/platform/system_library.hpp"

namespace vantle::http {

Result<CurlLibrary> LoadCurlLibrary(const char* soname) {
  auto library = SystemLibrary::Open(soname, kCurlPackage);
  if (!library) return std::unexpected(library.error());
  CurlLibrary table;
  Status resolved;
// Does nothing after a failure, so the first one is reported; easy_init looks up "curl_easy_init".
#define VANTLE_CURL_RESOLVE(name) \
  if (resolved) resolved = library->Resolve(table.name, "curl_" #name);
  VANTLE_CURL_FUNCTIONS(VANTLE_CURL_RESOLVE)
#undef VANTLE_CURL_RESOLVE
  if (!resolved) return std::unexpected(resolved.error());
  return table;
}

}  // namespace vantle::http
