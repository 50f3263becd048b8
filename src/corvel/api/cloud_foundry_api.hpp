// The Cloud Foundry client: the applications of a space with the state of their
// OpenAPI documents, an application's document URL, and a space's GUID.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/openapi_validator.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "corvel/models/cloud_foundry.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/terminal/table.hpp"

namespace corvel::api {

using TablePtr = std::unique_ptr<vantle::terminal::Table>;

// The error text of a space without applications; the list command recognises it.
inline constexpr std::string_view kNoAppsInSpace = "There are no apps in this space";

class CloudFoundryAPI {
 public:
  virtual ~CloudFoundryAPI() = default;

  // Routes of applications are reached over https (the default) or http.
  virtual void DisableHTTP() = 0;
  virtual void EnableHTTP() = 0;
  virtual std::string GetAPIURL() = 0;
  // The document text of the application named `appName` (exact match).
  virtual vantle::Result<std::string> GetAppsOpenAPIURL(const std::string& appName,
                                                        const std::string& spaceGUID) = 0;
  // Asks `api` (the host's endpoint as given) for the GUID of the user's space
  // named `space`; `org` only enters the message when there is none.
  virtual vantle::Result<std::string> GetSpaceGUIDFromUserGUID(const std::string& api, const std::string& space,
                                                               const std::string& userGUID,
                                                               const std::string& org) = 0;
  // The table of the space's applications, unprinted, with or without the column
  // of document URLs; it prints to `out` (the stream of the command's UI).
  virtual vantle::Result<TablePtr> GetValidatedAppsWithURLs(const std::string& spaceGUID, std::ostream& out) = 0;
  virtual vantle::Result<TablePtr> GetValidatedAppsWithoutURLs(const std::string& spaceGUID, std::ostream& out) = 0;
  virtual void SetAPIURL(std::string url) = 0;
  // The URL of an application's document, or the message telling why it has none.
  virtual vantle::Result<std::string> getOpenAPIEndpoint(const models::CFAppsResource& app,
                                                         const std::string& apiURL) = 0;
  virtual vantle::Result<TablePtr> prettyPrintAppsWithURLs(OpenAPIValidator& validator,
                                                           const std::vector<models::CFAppsResource>& apps,
                                                           const std::string& apiURL, std::ostream& out) = 0;
  virtual vantle::Result<TablePtr> prettyPrintAppsWithoutURLs(OpenAPIValidator& validator,
                                                              const std::vector<models::CFAppsResource>& apps,
                                                              const std::string& apiURL, std::ostream& out) = 0;
};

// `vtAPI` is the host's API endpoint; `validator` must outlive the client.
std::unique_ptr<CloudFoundryAPI> NewCloudFoundryAPI(vantle::http::Transport& transport, const std::string& vtAPI,
                                                    OpenAPIValidator& validator, const std::string& token,
                                                    RefreshFunc refreshFunc, const ClientSettings& settings);

// The display name of an application's runtime from its buildpacks.
std::string getRuntime(const std::string& detectedBuildpack, const std::string& buildpack);

// An application name as the table shows it: cut to 26 bytes and "..." from 30 bytes on.
std::string ShortAppName(const std::string& name);

}  // namespace corvel::api
