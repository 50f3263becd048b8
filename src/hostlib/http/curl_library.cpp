#include "hostlib/http/curl_library.hpp"

#include "hostlib/common/dlopen_note.hpp"
#include "hostlib/common/system_library.hpp"

namespace vantle::http {

VANTLE_DLOPEN_NOTE(curlNote, R"json([{"soname":[")json" VANTLE_CURL_SONAME R"json("],"feature":"http",)json"
                             R"json("description":"HTTP and HTTPS requests to the developer service and Cloud Foundry",)json"
                             R"json("priority":"required"}])json");

Result<CurlLibrary> LoadCurlLibrary(const char* soname) {
  auto library = SystemLibrary::Open(soname, kCurlPackage);
  if (!library) return std::unexpected(library.error());
  CurlLibrary table;
  Status resolved;
#define VANTLE_CURL_RESOLVE(name) \
  if (resolved) resolved = library->Resolve(table.name, "curl_" #name);
  VANTLE_CURL_FUNCTIONS(VANTLE_CURL_RESOLVE)
#undef VANTLE_CURL_RESOLVE
  if (!resolved) return std::unexpected(resolved.error());
  return table;
}

const Result<CurlLibrary>& SystemCurl() {
  static const Result<CurlLibrary> loaded = LoadCurlLibrary();
  return loaded;
}

}  // namespace vantle::http
