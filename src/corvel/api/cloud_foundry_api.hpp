// The Cloud Foundry client: the applications of a space, where each one's
// OpenAPI document is, and a space's GUID. It returns records; the commands
// check the documents and word the results.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "corvel/models/cloud_foundry.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

// An application's OpenAPI document as its environment tells it: the URL
// (its first route and OPENAPI_SPEC), or why there is none.
struct AppDocument {
  enum class Kind {
    URL,
    NoRoute,         // the application has no route
    NoSpecVariable,  // OPENAPI_SPEC is unset, empty or not text
    Unreadable,      // the environment could not be read
  };
  Kind kind = Kind::URL;
  std::string url = {};  // Kind::URL
  // Kind::Unreadable: the description of the Cloud Foundry error record that
  // came, or else the answer's body (an excerpt) or the request's errors.
  std::optional<std::string> errorDescription = {};
  std::string errorDetails = {};
  bool refreshFailed = false;  // Kind::Unreadable: a failed token refresh ended the request
};

using AppsPageHandler = std::function<void(const models::CloudFoundryAppsAPIResponse&)>;

class CloudFoundryAPI {
 public:
  virtual ~CloudFoundryAPI() = default;

  // The API's base URL, as the endpoint rules chose it.
  virtual std::string GetAPIURL() = 0;
  // Asks `api` (the host's endpoint as given) for the GUID of the user's space
  // named `space` (exact match); none when the user has no such space.
  virtual vantle::Result<std::optional<std::string>> GetSpaceGUID(const std::string& api, const std::string& space,
                                                                  const std::string& userGUID) = 0;
  // Every page of the space's applications, each handed to `onPage` as soon as
  // it arrives. A space of more applications than one page holds would
  // otherwise be listed short without a word. Only paths on the same API are
  // followed, and a page that repeats ends the walk.
  virtual vantle::Status WalkApps(const std::string& spaceGUID, const AppsPageHandler& onPage) = 0;
  // The application of the space named `appName` (exact match), or none.
  virtual vantle::Result<std::optional<models::CFAppsResource>> FindApp(const std::string& appName,
                                                                        const std::string& spaceGUID) = 0;
  virtual AppDocument GetAppDocument(const models::CFAppsResource& app) = 0;
};

// `vtAPI` is the host's API endpoint.
std::unique_ptr<CloudFoundryAPI> NewCloudFoundryAPI(vantle::http::Transport& transport, const std::string& vtAPI,
                                                    const std::string& token, RefreshFunc refreshFunc,
                                                    const ClientSettings& settings);

}  // namespace corvel::api
