#include "corvel/api/corvel_client.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include "corvel/api/bearer_token.hpp"
#include "corvel/api/endpoints.hpp"
#include "corvel/api/error_record.hpp"
#include "corvel/api/local_file.hpp"
#include "corvel/api/plain_request.hpp"
#include "corvel/api/record_decoder.hpp"
#include "corvel/utils/archive_check.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/http/url.hpp"

namespace corvel::api {

namespace {

using vantle::http::PathEscape;
using Kind = GenerationFailure::Kind;

// Polls of one wait that pause before the next one; with the default pause of
// two seconds a wait gives up after 40 seconds.
constexpr int kMaxPausedPolls = 20;

bool IsAccepted(long status) { return status >= 200 && status <= 202; }

std::unexpected<GenerationFailure> Failed(GenerationFailure failure) { return std::unexpected(std::move(failure)); }

std::unexpected<GenerationFailure> UnableToSave(const std::string& filename, const vantle::Error& error) {
  return Failed({.kind = Kind::SaveFailed, .path = filename, .reason = error.message});
}

// No answer came, or one that carries errors.
std::unexpected<GenerationFailure> NoAnswer(const RequestResult& result) {
  return Failed({.kind = Kind::NoAnswer, .errors = result.errors});
}

// A submit answered outside 200-202, with the record its status calls for.
std::unexpected<GenerationFailure> Rejected(long status, const std::string& body) {
  ErrorRecord record = ReadErrorRecord(status, body);
  return Failed({.kind = Kind::Rejected,
                 .status = status,
                 .parseErrors = std::move(record.parseErrors),
                 .serviceError = std::move(record.serviceError)});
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
std::unexpected<GenerationFailure> IncompleteArchive(const std::string& filename, std::uint64_t size,
                                                     const vantle::http::Headers& headers, const std::string& reason) {
  std::string received = std::to_string(size);
  const std::string announced = vantle::http::HeaderValue(headers, "Content-Length");
  if (!announced.empty() && announced != received) received += " of " + announced;
  const std::string contentType = vantle::http::HeaderValue(headers, "Content-Type");
  const std::string type = contentType.empty() ? "no Content-Type" : "Content-Type " + contentType;
  return Failed({.kind = Kind::ArchiveIncomplete,
                 .path = filename,
                 .reason = vantle::EscapeControls("The download of '" + filename + "' is not a complete zip archive (" +
                                                  received + " bytes, " + type + "): " + reason)});
}

class GeneratorClient final : public Generator {
 public:
  GeneratorClient(vantle::http::Transport& transport, const std::string& vantleAPIURL, const std::string& org,
                  const std::string& token, RefreshFunc refreshFunc, const ClientSettings& settings)
      : transport_(transport),
        apiURL(GetCorrectCorvelAPIURL(vantleAPIURL, org, GetRegionFromCfAPI(vantleAPIURL, settings.endpoints),
                                      settings.endpoints)),
        timeUnits(settings.pauseUnit),
        request(NewBearerTokenWrapper(transport, token, std::move(refreshFunc))) {}

  Generation<std::string> DownloadSDK(const models::CorvelResponse& sdkResponse, const std::string& directory,
                                      const std::string& name, const std::string& platform) override {
    // Ctrl-C or SIGTERM ends the process only once the partial file is gone:
    // the hold outlives the file.
    const vantle::InterruptHold hold;
    Generation<std::unique_ptr<ReplacingFile>> archive = FetchSDK(sdkResponse, directory, name, platform);
    if (!archive) return std::unexpected(archive.error());
    if (auto written = (*archive)->Commit(); !written) return UnableToSave((*archive)->path(), written.error());
    return (*archive)->path();
  }

  Generation<std::unique_ptr<ReplacingFile>> FetchSDK(const models::CorvelResponse& sdkResponse,
                                                      const std::string& directory, const std::string& name,
                                                      const std::string& platform) override {
    const auto filename = SdkFilename(directory, name, platform);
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
    const auto result = vantle::http::SameOrigin(url, apiURL) ? request->Send({.url = url, .sink = sink})
                                                              : GetWithoutToken(transport_, url, sink);
    if (vantle::PendingInterrupt() != 0) return Failed({.kind = Kind::Interrupted});
    if (saveError) return UnableToSave(filename, *saveError);
    if (!result.response) {
      // A 200 whose body broke off is an archive cut short, not a lost request.
      if (bodyHead.status == 200) {
        return IncompleteArchive(filename, file.size(), bodyHead.headers,
                                 "the transfer broke off: " + JoinedErrors(result.errors));
      }
      return NoAnswer(result);
    }

    const long status = result.response->status;
    if (status == 404) return Failed({.kind = Kind::ArchiveMissing, .errors = result.errors});
    // The archive may just be getting ready: give it one more pause.
    if (status == 409) Pause();
    if (!result.errors.empty()) return NoAnswer(result);
    if (status == 200) {
      if (const std::optional<std::string> incomplete = IncompleteBody(file, result.response->headers)) {
        return IncompleteArchive(filename, file.size(), result.response->headers, *incomplete);
      }
      if (auto written = file.Close(); !written) return UnableToSave(filename, written.error());
      return archive;
    }
    return Failed({.kind = Kind::ArchiveNotReady, .path = sdkResponse.Job.URL});
  }

  Generation<models::CorvelResponse> Submit(const std::string& name, Document document,
                                            const std::string& platform) override {
    models::CorvelResponse response;
    const RequestResult result = std::visit(
        Overloaded{
            [&](RequestFile& file) {
              return request->Send({.method = "POST",
                                    .url = apiURL + "/corvel/api/generator/upload/" + PathEscape(platform),
                                    .query = {"name=" + name},
                                    .headers = {{"x-codegen-origin", "cli"}},
                                    .file = std::move(file),
                                    .decoder = DecoderFor(response)});
            },
            [&](const DocumentURL& url) {
              const models::CorvelGeneratorJobDescriptor descriptor{name, {}, url.url};
              return request->Send({.method = "POST",
                                    .url = apiURL + "/corvel/api/generator/" + PathEscape(platform),
                                    .headers = {{"x-codegen-origin", "cli"}},
                                    .data = RequestData::Record(models::Encode(descriptor)),
                                    .decoder = DecoderFor(response)});
            },
            [&](const ServedDocument& served) {
              return request->Send(
                  {.method = "POST",
                   .url = apiURL + "/corvel/api/generator/" + PathEscape(name) + "/" + PathEscape(platform),
                   .headers = {{"x-codegen-origin", "cli"}, {"Content-Type", served.contentType}},
                   .data = RequestData::Text(served.text),
                   .decoder = DecoderFor(response)});
            },
        },
        document);
    return SubmitOutcome(result, std::move(response));
  }

  std::string GetAPIURL() override { return apiURL; }

  Generation<void> WaitForSDKJobToFinish(const std::string& jobID) override {
    const auto url = apiURL + "/corvel/api/generator/" + PathEscape(jobID) + "/status";
    // One record for the whole wait: each poll fills it again.
    models::JobStatusResponse job;
    int retry = 0;
    while (retry < kMaxPausedPolls) {
      const auto result = request->Send({.url = url, .decoder = DecoderFor(job)});
      // A poll that waited past a limit says the service is not answering at
      // all: asking again would cost the limit each time, so the wait ends here.
      if (!result.response && result.limitReached) return NoAnswer(result);
      bool paused = false;
      if (result.response) {
        const long status = result.response->status;
        if (IsAccepted(status)) {
          if (job.Status == "FINISHED") return {};
          if (job.Status == "FAILED") return Failed({.kind = Kind::JobFailed, .messages = job.Messages});
          if (job.Status == "VALIDATION_FAILED") return Failed({.kind = Kind::JobInvalid, .messages = job.Messages});
          if (job.Status == "NONEXISTENT") return Failed({.kind = Kind::JobUnknown});
          if (job.Status == "RUNNING" || job.Status == "NOT_STARTED" || job.Status == "VALIDATING_SPEC") {
            Pause();
            ++retry;
            paused = true;
          }
        }
        if (status == 404) return Failed({.kind = Kind::JobUnknown});
        if (!result.errors.empty()) return Failed({.kind = Kind::StatusUnreadable, .messages = job.Messages});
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

 private:
  static Generation<models::CorvelResponse> SubmitOutcome(const RequestResult& result,
                                                          models::CorvelResponse response) {
    // Why no answer came (a refused connection, a limit, a failed refresh)
    // is kept, as the validator's client keeps it.
    if (!result.response) return NoAnswer(result);
    // An accepted job whose answer did not decode still counts as submitted.
    if (IsAccepted(result.response->status)) return response;
    return Rejected(result.response->status, result.body);
  }

  // One pause between polls lasts two of the settings' units.
  void Pause() const { std::this_thread::sleep_for(2 * timeUnits); }

  vantle::http::Transport& transport_;
  const std::string apiURL;
  const std::chrono::nanoseconds timeUnits;
  std::unique_ptr<TokenWrapper> request;
};

}  // namespace

std::string SdkFilename(const std::string& directory, const std::string& name, const std::string& /*platform*/) {
  return vantle::path::Join({directory, name + ".zip"});
}

std::unique_ptr<Generator> NewGenerator(vantle::http::Transport& transport, const std::string& vantleAPIURL,
                                        const std::string& org, const std::string& token, RefreshFunc refreshFunc,
                                        const ClientSettings& settings) {
  return std::make_unique<GeneratorClient>(transport, vantleAPIURL, org, token, std::move(refreshFunc), settings);
}

}  // namespace corvel::api
