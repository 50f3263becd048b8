// What each executable is built with: the host library's settings and the base
// URLs of the services corvel talks to. `corvel` has the production values,
// `corvel-local` loopback ones; main builds the value once and passes it down.
#pragma once

#include "corvel/api/endpoints.hpp"
#include "hostlib/common/host_settings.hpp"

namespace corvel::settings {

struct ProgramSettings {
  vantle::HostSettings host;
  api::EndpointSettings endpoints;
};

// The settings of this executable. Each executable links the one translation
// unit that defines it (settings/production.cpp or settings/local.cpp), and
// only its main calls it.
ProgramSettings BuiltIn();

}  // namespace corvel::settings
