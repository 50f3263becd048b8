// On Linux libcurl is the system's, opened by its soname when the first
// transport is made and declared in the executable's .note.dlopen.
#include "hostlib/common/dlopen_note.hpp"
#include "hostlib/http/curl_library.hpp"

namespace vantle::http {

VANTLE_DLOPEN_NOTE(curlNote, R"json([{"soname":[")json" VANTLE_CURL_SONAME R"json("],"feature":"http",)json"
                             R"json("description":"HTTP and HTTPS requests to the developer service and Cloud Foundry",)json"
                             R"json("priority":"required"}])json");

const Result<CurlLibrary>& SystemCurl() {
  static const Result<CurlLibrary> loaded = LoadSymbolTable<CurlLibrary>(kCurlSoname, kCurlPackage);
  return loaded;
}

}  // namespace vantle::http
