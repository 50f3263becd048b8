// The table of `sdk list`: every application of a space with its state, its
// runtime, the service's mark on its OpenAPI document and, when asked, the
// document's URL. Applications are checked on a few threads while the next
// page of the space is fetched.
#pragma once

#include <memory>
#include <string>

#include "corvel/api/cloud_foundry_api.hpp"
#include "corvel/api/openapi_validator.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/terminal/table.hpp"

namespace corvel::commands {

using TablePtr = std::unique_ptr<vantle::terminal::Table>;

// What the table is made with; all of it must outlive the call.
struct AppTableServices {
  api::CloudFoundryAPI& cloudFoundry;
  api::OpenAPIValidator& validator;
  // Asked, without the user's token, whether each document answers.
  vantle::http::Transport& transport;
};

// The unprinted table of the space's applications, printing to `out`; null when
// the space has none. The outcome is the one of a walk of all pages followed
// by a check of each application in turn: a page error first, then an empty
// space, then the first application in page order whose check failed.
vantle::Result<TablePtr> ValidatedAppsTable(const AppTableServices& services, const std::string& spaceGUID,
                                            bool withURLs, std::ostream& out);

// The text that stands for an application's document: its URL (red when it
// does not answer), or why there is none.
std::string AppDocumentText(const api::AppDocument& document, const std::string& appName, bool answers = true);

// The display name of an application's runtime from its buildpacks.
std::string RuntimeName(const std::string& detectedBuildpack, const std::string& buildpack);

// An application name as the table shows it: cut to 26 bytes and "..." from 30 bytes on.
std::string ShortAppName(const std::string& name);

}  // namespace corvel::commands
