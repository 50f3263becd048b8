// The contract between the executables and the loadable network module: the
// module's file name and the one C entry point it exports.
#pragma once

#include "hostlib/http/transport.hpp"

namespace vantle::http {

// Installed beside the executables.
inline constexpr const char* kCurlModuleFileName = "libvantle_curl.so";
inline constexpr const char* kCurlModuleEntry = "vantle_http_new_curl_transport";

using NewCurlTransportEntry = Transport* (*)(const TransportOptions*);

}  // namespace vantle::http

extern "C" vantle::http::Transport* vantle_http_new_curl_transport(const vantle::http::TransportOptions* options);
