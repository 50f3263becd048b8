// One request as the stand-in's routes see it: the HTTP request and response,
// the service its host names, the listener's scheme and the decoded query.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

#include "form_encoding.hpp"
#include "host_router.hpp"
#include "json_text.hpp"
#include "token_registry.hpp"

namespace corvel::devservice {

struct Exchange {
  const httplib::Request& request;
  httplib::Response& response;
  HostInfo host;
  std::string scheme;      // of the listener: "http" or "https"
  std::string hostHeader;  // as sent; absolute URLs the service hands out use it
  FormValues query;
  std::vector<std::string> segments;  // the path's segments, each percent-decoded
  AccessCheck access;                 // for services that need a bearer token

  Exchange(const httplib::Request& req, httplib::Response& res, bool overTls, std::string defaultHost);

  std::string Header(const char* name) const;
  // "scheme://host" of this request, for absolute URLs on the same host.
  std::string Origin() const;
};

void SendJson(httplib::Response& response, int status, const Json& body);
void SendText(httplib::Response& response, int status, const std::string& body, const std::string& contentType);

}  // namespace corvel::devservice
