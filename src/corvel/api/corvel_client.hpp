// The generator client: submits an SDK generation job to the developer service,
// waits for the job to end and downloads the resulting zip archive. A step
// that fails returns why as a record (generation_failure.hpp).
#pragma once

#include <memory>
#include <string>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/document.hpp"
#include "corvel/api/generation_failure.hpp"
#include "corvel/api/local_file.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "corvel/models/developer_service.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

class Generator {
 public:
  virtual ~Generator() = default;

  // Writes the job's archive as `directory`/`name`.zip and returns that name.
  virtual Generation<std::string> DownloadSDK(const models::CorvelResponse& sdkResponse, const std::string& directory,
                                              const std::string& name, const std::string& platform) = 0;
  // Downloads the job's archive in full, as DownloadSDK does, but leaves it
  // under its temporary name beside `directory`/`name`.zip (the file's
  // temporaryPath, closed): another run for the same SDK can neither replace
  // nor remove it there. Commit puts it at its name; dropped, it is deleted.
  virtual Generation<std::unique_ptr<ReplacingFile>> FetchSDK(const models::CorvelResponse& sdkResponse,
                                                              const std::string& directory, const std::string& name,
                                                              const std::string& platform) = 0;
  // Submits a generation job for `document`. An uploaded file's buffer becomes
  // the request's body, so a large one is never copied.
  virtual Generation<models::CorvelResponse> Submit(const std::string& name, Document document,
                                                    const std::string& platform) = 0;
  virtual std::string GetAPIURL() = 0;
  // Polls the job until it ends, at most 20 pauses; running out of polls is no error.
  virtual Generation<void> WaitForSDKJobToFinish(const std::string& jobID) = 0;
};

// `vantleAPIURL` is the host's API endpoint, `org` the current organisation's
// name, `token` the Authorization value and `refreshFunc` the host's refresh.
std::unique_ptr<Generator> NewGenerator(vantle::http::Transport& transport, const std::string& vantleAPIURL,
                                        const std::string& org, const std::string& token, RefreshFunc refreshFunc,
                                        const ClientSettings& settings);

// The archive's file name: `directory` and `name`.zip joined and cleaned.
std::string SdkFilename(const std::string& directory, const std::string& name, const std::string& platform);

}  // namespace corvel::api
