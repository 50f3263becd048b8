#include "corvel/api/corvel_client.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

#include "corvel/api/bearer_token.hpp"
#include "corvel/api/endpoints.hpp"
#include "corvel/api/error_text.hpp"
#include "corvel/api/local_file.hpp"
#include "corvel/api/plain_request.hpp"
#include "corvel/api/record_decoder.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/archive_check.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/http/url.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::api {

namespace {

using corvel::i18n::T;
using vantle::http::PathEscape;
using vantle::terminal::Colorize;
using vantle::terminal::ColorizeBold;

// Polls of one wait that pause before the next one; with the default pause of
// two seconds a wait gives up after 40 seconds.
constexpr int kMaxPausedPolls = 20;

bool IsAccepted(long status) { return status >= 200 && status <= 202; }

std::string UnableToSave(const std::string& filename, const vantle::Error& error) {
  return T("UnableToSaveSDK_FILENAME_ERROR", {{"FILENAME", vantle::terminal::BoldBlue(filename)},
                                              {"ERROR", Colorize(error.message, vantle::terminal::White)}});
}

std::string JoinedErrors(const std::vector<std::string>& errors) {
  std::string joined;
  for (const std::string& error : errors) joined += (joined.empty() ? "" : "; ") + error;
  return joined;
}

struct BodyHead {
  long status = 0;
  vantle::http::Headers headers;
};

// Why a downloaded body is no complete zip archive: fewer bytes than the
// Content-Length announced, or a file that does not read as an archive.
std::optional<std::string> IncompleteBody(const ReplacingFile& file, const vantle::http::Headers& headers) {
  const std::string announced = vantle::http::HeaderValue(headers, "Content-Length");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(announced.data(), announced.data() + announced.size(), length);
  if (!announced.empty() && error == std::errc() && end == announced.data() + announced.size() &&
      length != file.size()) {
    return "its length differs from the announced one";
  }
  return utils::IncompleteArchiveReason(file.temporaryPath(), file.size());
}

// "The download of 'MyApi.zip' is not a complete zip archive (1234 bytes,
// Content-Type text/html): not a zip archive". The size and type say what came
// instead (a login page, half an archive); the earlier file was left alone.
std::string IncompleteArchive(const std::string& filename, std::uint64_t size, const vantle::http::Headers& headers,
                              const std::string& reason) {
  std::string received = std::to_string(size);
  const std::string announced = vantle::http::HeaderValue(headers, "Content-Length");
  if (!announced.empty() && announced != received) received += " of " + announced;
  const std::string contentType = vantle::http::HeaderValue(headers, "Content-Type");
  const std::string type = contentType.empty() ? "no Content-Type" : "Content-Type " + contentType;
  return vantle::EscapeControls("The download of '" + filename + "' is not a complete zip archive (" + received +
                                " bytes, " + type + "): " + reason);
}

class corvelClient final : public Corvel {
 public:
  corvelClient(vantle::http::Transport& transport, const std::string& vantleAPIURL, const std::string& org,
               const std::string& token, RefreshFunc refreshFunc, const ClientSettings& settings)
      : transport_(transport),
        apiURL(getCorrectCorvelAPIURL(vantleAPIURL, org, GetRegionFromCfAPI(vantleAPIURL, settings.endpoints),
                                      settings.endpoints)),
        timeUnits(settings.pauseUnit),
        refreshFunction(std::move(refreshFunc)) {
    request = NewTokenWrapper(transport, cleanTokenForCorvel(token), [this] { return refreshAndFormatToken(); });
  }

  vantle::Result<std::string> DownloadSDK(const models::CorvelResponse& sdkResponse, const std::string& directory,
                                          const std::string& name, const std::string& platform) override {
    // Ctrl-C or SIGTERM ends the process only once the partial file is gone:
    // the hold outlives the file.
    const vantle::InterruptHold hold;
    vantle::Result<std::unique_ptr<ReplacingFile>> archive = FetchSDK(sdkResponse, directory, name, platform);
    if (!archive) return std::unexpected(archive.error());
    if (auto written = (*archive)->Commit(); !written) {
      return vantle::Fail(UnableToSave((*archive)->path(), written.error()));
    }
    return (*archive)->path();
  }

  vantle::Result<std::unique_ptr<ReplacingFile>> FetchSDK(const models::CorvelResponse& sdkResponse,
                                                          const std::string& directory, const std::string& name,
                                                          const std::string& platform) override {
    const auto filename = getSdkFilename(directory, name, platform);
    // The job's URL comes from the service's answer. The user's token goes to
    // the service alone: an archive offered from another host is fetched
    // without it.
    const std::string& url = sdkResponse.Job.URL;
    // Ctrl-C or SIGTERM during the download ends the transfer and the process
    // only once the partial file is gone: the hold outlives the file.
    const vantle::InterruptHold hold;
    // The archive goes to its file as it arrives; only a complete one is
    // handed on. The bodies of other answers are not needed.
    auto archive = std::make_unique<ReplacingFile>(filename);
    ReplacingFile& file = *archive;
    std::optional<vantle::Error> saveError;
    // The status and header fields of the answer whose body the sink last saw,
    // for a transfer that breaks off with no response to show.
    BodyHead bodyHead;
    const vantle::http::BodySink sink = [&](const vantle::http::Response& head, std::string_view piece) -> vantle::Status {
      if (head.status != bodyHead.status) bodyHead = BodyHead{head.status, head.headers};
      if (head.status != 200) return {};
      if (auto written = file.Write(piece); !written) {
        saveError = written.error();
        return written;
      }
      return {};
    };
    const auto result = vantle::http::SameOrigin(url, apiURL) ? request->GetToSink(url, sink)
                                                              : GetWithoutToken(transport_, url, sink);
    if (vantle::PendingInterrupt() != 0) return vantle::Fail("interrupted");
    if (saveError) return vantle::Fail(UnableToSave(filename, *saveError));
    if (!result.response) {
      // A 200 whose body broke off is an archive cut short, not a lost request.
      if (bodyHead.status == 200) {
        return vantle::Fail(IncompleteArchive(filename, file.size(), bodyHead.headers,
                                              "the transfer broke off: " + JoinedErrors(result.errors)));
      }
      return vantle::Fail(UnexpectedErrorText(result.errors));
    }

    const long status = result.response->status;
    if (status == 404) {
      return vantle::Fail(
          ColorizeBold(T("InternalERROR", {{"ERROR", ErrorListText(result.errors)}}), vantle::terminal::Red));
    }
    // The archive may just be getting ready: give it one more pause.
    if (status == 409) Pause();
    if (!result.errors.empty()) return vantle::Fail(UnexpectedErrorText(result.errors));
    if (status == 200) {
      if (const std::optional<std::string> incomplete = IncompleteBody(file, result.response->headers)) {
        return vantle::Fail(IncompleteArchive(filename, file.size(), result.response->headers, *incomplete));
      }
      if (auto written = file.Close(); !written) return vantle::Fail(UnableToSave(filename, written.error()));
      return archive;
    }
    return vantle::Fail(T("JobTakingTooLong_URL", {{"URL", Colorize(sdkResponse.Job.URL, vantle::terminal::Blue)}}));
  }

  vantle::Result<models::CorvelResponse> GenerateSDKFromLocalData(const std::string& name, const std::string& rawSpec,
                                                                  const std::string& platform,
                                                                  const std::string& contentType) override {
    models::CorvelResponse response;
    const auto result = request->PostWithExtraHeaders(
        apiURL + "/corvel/api/generator/" + PathEscape(name) + "/" + PathEscape(platform), RequestData::Text(rawSpec),
        DecoderFor(response), {{"x-codegen-origin", "cli"}, {"Content-Type", contentType}});
    return SubmitOutcome(result, std::move(response));
  }

  vantle::Result<models::CorvelResponse> GenerateSDKFromOpenAPIDocument(const std::string& name,
                                                                        RequestFile document,
                                                                        const std::string& platform) override {
    models::CorvelResponse response;
    const auto result = request->PostWithFile(apiURL + "/corvel/api/generator/upload/" + PathEscape(platform),
                                              RequestData::None(), DecoderFor(response),
                                              {{"x-codegen-origin", "cli"}}, std::move(document), {"name=" + name});
    return SubmitOutcome(result, std::move(response));
  }

  vantle::Result<models::CorvelResponse> GenerateSDKFromOpenAPIURL(const std::string& name,
                                                                   const std::string& openAPIURL,
                                                                   const std::string& platform) override {
    const models::CorvelGeneratorJobDescriptor descriptor{name, {}, openAPIURL};
    models::CorvelResponse response;
    const auto result = request->PostWithExtraHeaders(apiURL + "/corvel/api/generator/" + PathEscape(platform),
                                                      RequestData::Record(models::Encode(descriptor)),
                                                      DecoderFor(response), {{"x-codegen-origin", "cli"}});
    return SubmitOutcome(result, std::move(response));
  }

  std::string GetAPIURL() override { return apiURL; }
  void SetAPIURL(std::string url) override { apiURL = std::move(url); }
  void SetTimeout(std::int64_t numberOfSeconds) override { maxSeconds = numberOfSeconds; }
  void SetTimeoutUnits(std::chrono::nanoseconds units) override { timeUnits = units; }

  vantle::Status WaitForSDKJobToFinish(const std::string& jobID) override {
    const auto url = apiURL + "/corvel/api/generator/" + PathEscape(jobID) + "/status";
    // One record for the whole wait: each poll fills it again.
    models::JobStatusResponse job;
    int retry = 0;
    while (retry < kMaxPausedPolls) {
      const auto result = request->Get(url, DecoderFor(job));
      // A poll that waited past a limit says the service is not answering at
      // all: asking again would cost the limit each time, so the wait ends here.
      if (!result.response && result.limitReached) return vantle::Fail(UnexpectedErrorText(result.errors));
      bool paused = false;
      if (result.response) {
        const long status = result.response->status;
        if (IsAccepted(status)) {
          if (job.Status == "FINISHED") return {};
          if (job.Status == "FAILED") {
            return vantle::Fail(T("GenerationFailedDETAILS", {{"DETAILS", MessageListText(job.Messages)}}));
          }
          if (job.Status == "VALIDATION_FAILED") {
            const std::string details = job.Messages.empty() ? std::string() : job.Messages.front().Message;
            return vantle::Fail(T("InvalidSpecDETAILS", {{"DETAILS", details}}));
          }
          if (job.Status == "NONEXISTENT") return vantle::Fail(T("Internal"));
          if (job.Status == "RUNNING" || job.Status == "NOT_STARTED" || job.Status == "VALIDATING_SPEC") {
            Pause();
            ++retry;
            paused = true;
          }
        }
        if (status == 404) return vantle::Fail(T("Internal"));
        if (!result.errors.empty()) {
          if (job.Messages.empty()) return vantle::Fail(T("GenerationError"));
          return vantle::Fail(T("GenerationErrorMESSAGE", {{"MESSAGE", job.Messages.front().Message}}));
        }
      }
      // No answer, or one that tells nothing: wait as for a running job, so that
      // polls never follow each other without a pause and the wait stays bounded.
      if (!paused) {
        Pause();
        ++retry;
      }
    }
    return {};
  }

  vantle::Result<std::string> refreshAndFormatToken() override { return RefreshBearerToken(refreshFunction); }

 private:
  static vantle::Result<models::CorvelResponse> SubmitOutcome(const RequestResult& result,
                                                              models::CorvelResponse response) {
    if (!result.response) {
      // Why no answer came (a refused connection, a limit, a failed refresh)
      // is said, as the validator's client says it.
      if (result.errors.empty()) return vantle::Fail(T("UnexpectedError"));
      return vantle::Fail(UnexpectedErrorText(result.errors));
    }
    // An accepted job whose answer did not decode still counts as submitted.
    if (IsAccepted(result.response->status)) return response;
    return std::unexpected(getErrorMessageFromCorvelHTTPResponse(*result.response, result.body, result.errors));
  }

  void Pause() const { std::this_thread::sleep_for(maxSeconds * timeUnits); }

  vantle::http::Transport& transport_;
  std::string apiURL;
  std::int64_t maxSeconds = 2;
  std::chrono::nanoseconds timeUnits;
  std::unique_ptr<TokenWrapper> request;
  RefreshFunc refreshFunction;
};

}  // namespace

vantle::Error getErrorMessageFromCorvelHTTPResponse(const vantle::http::Response& resp, const std::string& body,
                                                    const std::vector<std::string>& /*errs*/) {
  switch (resp.status) {
    case 400: {
      models::CorvelParseError parseError;
      if (!models::Decode(body, parseError)) return vantle::Error(T("Internal"));
      return vantle::Error(T("CouldNotParseSpec_MESSAGE_ERRORS",
                             {{"MESSAGE", ColorizeBold(parseError.Message, vantle::terminal::Red)},
                              {"ERRORS", ParseErrorListText(parseError.Errors)}}));
    }
    case 401:
    case 403:
    case 500:
    case 502:
    case 503: {
      models::CorvelErrorResponse error;
      if (!models::Decode(body, error)) return vantle::Error(T("Internal"));
      return vantle::Error(
          T("UnableToGenerate_MESSAGE", {{"MESSAGE", ColorizeBold(error.Message, vantle::terminal::Red)}}));
    }
    default:
      return vantle::Error(T("UnexpectedError"));
  }
}

std::string getSdkFilename(const std::string& directory, const std::string& name, const std::string& /*platform*/) {
  return vantle::path::Join({directory, name + ".zip"});
}

std::unique_ptr<Corvel> NewCorvel(vantle::http::Transport& transport, const std::string& vantleAPIURL,
                                  const std::string& org, const std::string& token, RefreshFunc refreshFunc,
                                  const ClientSettings& settings) {
  return std::make_unique<corvelClient>(transport, vantleAPIURL, org, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
