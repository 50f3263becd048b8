/*
 * Reduces a parsed Swagger 2.0 or OpenAPI 3.x document to a title, a version, a base URL and a
 * flat list of operations. DescribeApi drives the walk and takes its strings through TextAt, which
 * turns an absent or non-string field into an empty string. A malformed document therefore yields
 * a thinner description, with no error reported.
 */
#include "openapi_operations.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace corvel::devservice {
namespace {

constexpr std::array<const char*, 8> kMethods = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

std::string TextAt(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return {};
  return object[key].get<std::string>();
}

// A non-empty "servers" array decides alone: if its first entry has no "url" the result is empty,
// and "host" is not tried.
std::string BaseUrl(const Json& document) {
  if (document.contains("servers") && document["servers"].is_array() && !document["servers"].empty()) {
    return TextAt(document["servers"][0], "url");
  }
  const std::string host = TextAt(document, "host");
  if (host.empty()) return {};
  std::string scheme = "https";
  if (document.contains("schemes") && document["schemes"].is_array() && !document["schemes"].empty() &&
      document["schemes"][0].is_string()) {
    scheme = document["schemes"][0].get<std::string>();
  }
  return scheme + "://" + host + TextAt(document, "basePath");
}

std::string Upper(std::string text) {
  // The unsigned char parameter matters because toupper is undefined for negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

ApiDescription DescribeApi(const Json& document) {
  ApiDescription api;
  if (!document.is_object()) return api;
  if (document.contains("info")) {
    api.title = TextAt(document["info"], "title");
    api.version = TextAt(document["info"], "version");
  }
  api.baseUrl = BaseUrl(document);
  if (!document.contains("paths") || !document["paths"].is_object()) return api;
  for (const auto& [path, item] : document["paths"].items()) {
    if (path.empty() || path.front() != '/' || !item.is_object()) continue;
    // Operations of one path come out in kMethods order, so "get" precedes "post" however the
    // document lists them.
    for (const char* method : kMethods) {
      if (!item.contains(method) || !item[method].is_object()) continue;
      const Json& operation = item[method];
      api.operations.push_back({TextAt(operation, "operationId"), Upper(method), path, TextAt(operation, "summary")});
    }
  }
  return api;
}

}  // namespace corvel::devservice
