// The entry point of the loadable network module: the executables load this
// module, and with it libcurl, only when a command makes its first request.
#include "hostlib/http/module/curl_module.hpp"

extern "C" __attribute__((visibility("default"))) vantle::http::Transport* vantle_http_new_curl_transport(
    const vantle::http::TransportOptions* options) {
  // Nothing may unwind out of a C entry point, least of all into an executable
  // with its own copy of the C++ runtime: a transport that cannot be made is none.
  try {
    return vantle::http::NewCurlTransport(options ? *options : vantle::http::TransportOptions{}).release();
  } catch (...) {
    return nullptr;
  }
}
