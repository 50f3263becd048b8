// The SDK name: the default name derived from a document's location, and the
// check that a name can serve as a file name inside the output directory.
#pragma once

#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace corvel::utils {

// The default SDK name for `location`: the last path segment up to its last
// ".yaml", ".json" or ".yml" (tried in that order), "localOpenAPISpec" for a
// location on the local machine, otherwise the location without any of the
// characters / \ . ? & :. A matched extension that lies before the last segment
// gives the empty name.
std::string convertLocationToName(std::string_view location);

// The name the generate command uses when none is given: convertLocationToName,
// except that a location whose matched extension lies only in a directory part
// (http://host/v1.json/spec) is named after its last segment, with the same
// characters removed as for a location without extension.
std::string SDKNameForLocation(std::string_view location);

// Refuses a name that cannot be a single file name inside the output directory:
// empty, "." or "..", or holding "/" or a NUL byte.
vantle::Status ValidateSDKName(std::string_view name);

}  // namespace corvel::utils
