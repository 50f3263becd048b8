// What an SDK is made from: the API's title and version and its operations
// (operationId, method, path) in document order.
#pragma once

#include <string>
#include <vector>

#include "json_text.hpp"

namespace corvel::devservice {

struct Operation {
  std::string operationId;  // as written; empty when the document gives none
  std::string method;       // upper case
  std::string path;
  std::string summary;
};

struct ApiDescription {
  std::string title;
  std::string version;
  std::string baseUrl;  // first server (3.x) or scheme, host and basePath (2.0); may be empty
  std::vector<Operation> operations;
};

ApiDescription DescribeApi(const Json& document);

}  // namespace corvel::devservice
