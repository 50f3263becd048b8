// On Windows libcurl is linked into the executable: the table holds its own
// functions, and nothing can be missing.
#include "hostlib/http/curl_library.hpp"

namespace vantle::http {

const Result<CurlLibrary>& SystemCurl() {
  static const Result<CurlLibrary> linked = VANTLE_LINKED_SYMBOL_TABLE(CurlLibrary, VANTLE_CURL_FUNCTIONS);
  return linked;
}

}  // namespace vantle::http
