// Builds the zip archive of a generated SDK: a folder named after the SDK
// holding a README, the OpenAPI document and the client's source file.
#pragma once

#include <string>

#include "document_parser.hpp"
#include "hostlib/common/error.hpp"
#include "platform.hpp"

namespace corvel::devservice {

struct SdkRequest {
  std::string name;
  Platform platform = Platform::Go;
  std::string documentText;
  ParsedDocument document;
};

vantle::Result<std::string> BuildSdkArchive(const SdkRequest& request);

// The README alone, as the job's documentation link serves it.
std::string SdkReadme(const SdkRequest& request);

}  // namespace corvel::devservice
