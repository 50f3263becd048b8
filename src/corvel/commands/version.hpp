// The plugin's version, which the self-description and the parser's
// application announce: the project's, written once in project() and handed
// down by the build.
#pragma once

#include "hostlib/plugin/metadata.hpp"

namespace corvel::commands {

inline constexpr vantle::plugin::VersionType kVersion = {
    .Major = CORVEL_VERSION_MAJOR, .Minor = CORVEL_VERSION_MINOR, .Build = CORVEL_VERSION_PATCH};

}  // namespace corvel::commands
