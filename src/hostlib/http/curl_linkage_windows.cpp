// On Windows libcurl is linked into the executable: the table holds its own
// functions, and nothing can be missing.
#include "hostlib/http/curl_library.hpp"

namespace vantle::http {

const Result<CurlLibrary>& SystemCurl() {
  static const Result<CurlLibrary> linked = [] {
    CurlLibrary table;
#define VANTLE_CURL_LINKED(name) table.name = &::curl_##name;
    VANTLE_CURL_FUNCTIONS(VANTLE_CURL_LINKED)
#undef VANTLE_CURL_LINKED
    return table;
  }();
  return linked;
}

}  // namespace vantle::http
