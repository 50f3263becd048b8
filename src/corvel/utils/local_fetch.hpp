// Documents served on the user's own machine: the test that a location names the
// local machine, and the fetch of such a document with its Content-Type.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::utils {

// True when `url` contains "127.0.0.1", "localhost", "0.0.0.0", "::1" or
// "127.0.0.0/8". A plain text test: no address range is evaluated.
bool IsLocalHost(std::string_view url);

struct LocalSpec {
  std::string document;
  std::string contentType;  // JSONContentType or YAMLContentType
};

// The largest document taken from a local server.
inline constexpr std::size_t kMaxLocalDocumentBytes = std::size_t{256} << 20;

// Fetches `url` with a plain GET (no Authorization or other added header) and
// sniffs the body whatever the status. Errors: no response at all, or a body
// past kMaxLocalDocumentBytes, whose transfer stops there
// (CouldNotGetSpecFromLocalHost_PATH_ERROR), or a body that is neither JSON nor
// YAML (UnknownSwaggerType); both messages are translated and coloured.
vantle::Result<LocalSpec> GetSpecFromLocalhost(std::string_view url, vantle::http::Transport& transport);

}  // namespace corvel::utils
