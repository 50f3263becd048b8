// The functions of libcurl that the transport calls. On Linux they are resolved
// once from the system's libcurl.so.4 when the first transport is made: the
// program is one file that starts without libcurl and its TLS stack, and runs
// that make no transport never load them. On Windows libcurl is linked in.
#pragma once

#include <curl/curl.h>

#include "hostlib/common/error.hpp"
#include "hostlib/platform/symbol_table.hpp"

namespace vantle::http {

#define VANTLE_CURL_SONAME "libcurl.so.4"
inline constexpr const char* kCurlSoname = VANTLE_CURL_SONAME;
inline constexpr const char* kCurlPackage = "libcurl4";

// One line per function: the table member, named without the "curl_" prefix,
// and the function, whose own type the member has (easy_setopt keeps its "...").
#define VANTLE_CURL_FUNCTIONS(X)                   \
  X(global_init, curl_global_init)                 \
  X(easy_init, curl_easy_init)                     \
  X(easy_cleanup, curl_easy_cleanup)               \
  X(easy_setopt, curl_easy_setopt)                 \
  X(easy_getinfo, curl_easy_getinfo)               \
  X(easy_strerror, curl_easy_strerror)             \
  X(multi_init, curl_multi_init)                   \
  X(multi_cleanup, curl_multi_cleanup)             \
  X(multi_add_handle, curl_multi_add_handle)       \
  X(multi_remove_handle, curl_multi_remove_handle) \
  X(multi_perform, curl_multi_perform)             \
  X(multi_info_read, curl_multi_info_read)         \
  X(multi_poll, curl_multi_poll)                   \
  X(multi_wakeup, curl_multi_wakeup)               \
  X(slist_append, curl_slist_append)               \
  X(slist_free_all, curl_slist_free_all)

struct CurlLibrary {
  VANTLE_SYMBOL_TABLE_BODY(VANTLE_CURL_FUNCTIONS)
};

// libcurl's table, loaded on the first call; later calls give the same outcome.
const Result<CurlLibrary>& SystemCurl();

}  // namespace vantle::http
