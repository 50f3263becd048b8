// The functions of the system's libcurl that the transport calls, resolved once
// from libcurl.so.4 when the first request is sent. The program is one file
// that starts without libcurl and its TLS stack; runs that send nothing never
// load them.
#pragma once

#include <curl/curl.h>

#include "hostlib/common/error.hpp"

namespace vantle::http {

#define VANTLE_CURL_SONAME "libcurl.so.4"
inline constexpr const char* kCurlSoname = VANTLE_CURL_SONAME;
inline constexpr const char* kCurlPackage = "libcurl4";

// One line per function, named without its "curl_" prefix; the table member of
// that name has the function's own type (curl_easy_setopt keeps its "...").
#define VANTLE_CURL_FUNCTIONS(X) \
  X(global_init)                 \
  X(easy_init)                   \
  X(easy_cleanup)                \
  X(easy_setopt)                 \
  X(easy_getinfo)                \
  X(easy_strerror)               \
  X(multi_init)                  \
  X(multi_cleanup)               \
  X(multi_add_handle)            \
  X(multi_remove_handle)         \
  X(multi_perform)               \
  X(multi_info_read)             \
  X(multi_poll)                  \
  X(multi_wakeup)                \
  X(slist_append)                \
  X(slist_free_all)

struct CurlLibrary {
#define VANTLE_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  VANTLE_CURL_FUNCTIONS(VANTLE_CURL_MEMBER)
#undef VANTLE_CURL_MEMBER
};

// Opens `soname` and resolves every function of the table. The error names the
// library and the Debian package that provides it.
Result<CurlLibrary> LoadCurlLibrary(const char* soname = kCurlSoname);

// The system's libcurl, loaded on the first call; later calls give the same outcome.
const Result<CurlLibrary>& SystemCurl();

}  // namespace vantle::http
