// The source file of a generated SDK: a small client in the platform's
// language with one function per operation of the API.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "openapi_operations.hpp"
#include "platform.hpp"

namespace corvel::devservice {

struct SourceFile {
  std::string path;  // relative to the SDK folder
  std::string content;
};

struct GeneratedFunction {
  std::string name;
  const Operation* operation;
};

struct ClientSource {
  SourceFile file;
  std::vector<GeneratedFunction> functions;  // in the order of the API's operations
  std::string usage;                         // a short example for the README
};

ClientSource WriteClientSource(Platform platform, std::string_view sdkName, const ApiDescription& api);

}  // namespace corvel::devservice
