// What the service clients are built with besides the context's values: where
// the services are and how the generator paces its polls. The program passes its
// built-in endpoints from main; tests build the same clients aimed at a stand-in.
#pragma once

#include <chrono>

#include "corvel/api/endpoints.hpp"

namespace corvel::api {

struct ClientSettings {
  // The base URLs the endpoint rules choose among. A client copies the one it
  // needs when it is made.
  EndpointSettings endpoints;
  // The generator pauses two of these between polls of a job.
  std::chrono::nanoseconds pauseUnit = std::chrono::seconds(1);
  // Applications' routes are reached over plain HTTP instead of HTTPS.
  bool routesOverHTTP = false;
};

}  // namespace corvel::api
