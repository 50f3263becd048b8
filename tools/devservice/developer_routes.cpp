/*
 * Serves the SDK generator's HTTP interface: validating OpenAPI documents, creating generation
 * jobs, and reporting on and delivering them. A document arrives by URL, upload or raw body, and
 * all three ways end in ParseSubmitted, which yields a Submitted value. That value goes either to
 * AnswerValidation or to CreateJob, which stores it in state.jobs under an id that later requests
 * name. Helpers returning an empty optional, or false from CheckFinished, have already sent the
 * error answer, so their callers must stop without sending another.
 */
#include "developer_routes.hpp"

#include <chrono>
#include <ctime>
#include <optional>

#include "document_parser.hpp"
#include "identifiers.hpp"
#include "openapi_validator.hpp"
#include "platform.hpp"
#include "sdk_archive.hpp"

namespace corvel::devservice {
namespace {

// Where a document under test came from, for error records.
struct Source {
  std::string field;     // "file", "body" or "url"
  std::string resource;  // file name, URL or "request body"
};

// Names the region taken from the request's host, so error answers differ between regional hosts.
std::string Instance(const Exchange& exchange) { return "devservice-" + exchange.host.region; }

// For errors not tied to a submitted field: it carries no "errors" list, unlike SendParseError.
void SendError(Exchange& exchange, int status, const std::string& message) {
  SendJson(exchange.response, status, Json{{"message", message}, {"cfInstance", Instance(exchange)}});
}

// 400 with a CorvelParseError.
void SendParseError(Exchange& exchange, const std::string& message, const std::string& code, const Source& source,
                    const std::string& detail) {
  Json error{{"code", code}, {"field", source.field}, {"message", detail}, {"resource", source.resource}};
  SendJson(exchange.response, 400,
           Json{{"message", message}, {"cfInstance", Instance(exchange)}, {"errors", Json::array({error})}});
}

std::string IsoTimeNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // Converts to UTC, which the literal Z in the format below promises; local time would make the
  // stamp wrong.
  gmtime_r(&now, &utc);
  // The text takes 20 characters, as in 2024-01-15T09:30:00Z, plus the terminating null.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The document a request carries or names, parsed; on failure the 400 answer is already sent.
struct Submitted {
  std::string text;
  ParsedDocument document;
  Source source;
};

// The text is parsed before it is moved into the result; moving it first would leave nothing to
// parse. The source serves the error record on failure and travels with the document on success.
std::optional<Submitted> ParseSubmitted(Exchange& exchange, std::string text, FormatHint hint, Source source) {
  auto parsed = ParseDocument(text, hint);
  if (!parsed) {
    SendParseError(exchange, "Unable to parse the OpenAPI document", "PARSE_ERROR", source, parsed.error().message);
    return std::nullopt;
  }
  return Submitted{std::move(text), std::move(*parsed), std::move(source)};
}

std::optional<Submitted> FromUpload(Exchange& exchange) {
  if (!exchange.request.has_file("file")) {
    SendParseError(exchange, "The request holds no file part named 'file'", "MISSING_FILE", {"file", "file"},
                   "send the document as a multipart form part named 'file'");
    return std::nullopt;
  }
  const auto part = exchange.request.get_file_value("file");
  // The part's own content type is not consulted, so the format hint is Unknown. The uploaded file
  // name appears as the resource in a parse error.
  return ParseSubmitted(exchange, part.content, FormatHint::Unknown, {"file", part.filename});
}

std::optional<Submitted> FromBody(Exchange& exchange) {
  return ParseSubmitted(exchange, exchange.request.body, HintFromContentType(exchange.Header("Content-Type")),
                        {"body", "request body"});
}

std::optional<Submitted> FromUrl(ServiceState& state, Exchange& exchange, const std::string& url) {
  const Source source{"url", url};
  if (url.empty()) {
    SendParseError(exchange, "No OpenAPI document URL was given", "MISSING_URL", source, "the URL is empty");
    return std::nullopt;
  }
  // Nothing is fetched over the network: the URL is looked up among the documents the service
  // holds. An unknown one is answered with status 400, and the "404 Not Found" is only the detail
  // text inside the error record.
  const Document* document = state.documents.FindByUrl(url);
  if (document == nullptr) {
    SendParseError(exchange, "Unable to fetch the OpenAPI document from '" + url + "'", "FETCH_FAILED", source,
                   "404 Not Found");
    return std::nullopt;
  }
  return ParseSubmitted(exchange, document->text, HintFromContentType(document->contentType), source);
}

// An invalid document is still a successful check: it answers 200 with status FAIL and the
// details. Status 400 is kept for documents that could not be obtained or parsed.
void AnswerValidation(Exchange& exchange, const Submitted& submitted) {
  const ValidationReport report = ValidateOpenAPI(submitted.document.tree);
  SendJson(exchange.response, 200,
           Json{{"status", report.Passed() ? "PASS" : "FAIL"}, {"details", ReportDetails(report)}});
}

// The platform and the generation origin header every submit must carry.
std::optional<Platform> CheckSubmit(Exchange& exchange, const std::string& platformId) {
  // The header only has to be present and non-empty; its value is not looked at.
  if (exchange.Header("x-codegen-origin").empty()) {
    SendParseError(exchange, "Missing required header 'x-codegen-origin'", "MISSING_HEADER",
                   {"x-codegen-origin", "header"}, "the header names the client that asks for the SDK");
    return std::nullopt;
  }
  const auto platform = ParsePlatform(platformId);
  if (!platform) {
    SendParseError(exchange, "Unsupported platform '" + platformId + "'", "UNSUPPORTED_PLATFORM",
                   {"platform", platformId}, "supported platforms: " + PlatformIdentifiers());
  }
  // Empty when the platform was not recognised, in which case the error above has been sent.
  return platform;
}

void CreateJob(ServiceState& state, Exchange& exchange, const std::string& name, Platform platform,
               std::optional<Submitted> submitted) {
  // The callers fetch and parse the document while building this argument, so a bad document is
  // reported before a missing name. An empty value means that its answer has gone out.
  if (!submitted) return;
  if (name.empty()) {
    SendParseError(exchange, "The SDK name is missing", "MISSING_NAME", {"name", "name"}, "give the SDK a name");
    return;
  }
  // Text and parsed tree are moved into the job, so submitted must not be read after this line.
  Job& job = state.jobs.Create({name, platform, std::move(submitted->text), std::move(submitted->document)});
  // The links start from the origin of the current request, so a client goes on with the host it
  // used. For a job "j1" the download is at /corvel/api/generator/j1/download.
  const std::string base = exchange.Origin() + "/corvel/api/generator/" + job.id;
  Json jobRecord{{"id", job.id}, {"url", base + "/download"}, {"docs", base + "/docs"}};
  SendJson(exchange.response, 202,
           Json{{"start", IsoTimeNow()},
                {"message", "SDK generation job created for " + std::string(PlatformIdentifier(platform))},
                {"job", jobRecord},
                {"errors", Json::array()}});
}

void GenerateFromUrl(ServiceState& state, Exchange& exchange, const std::string& platformId) {
  const auto platform = CheckSubmit(exchange, platformId);
  if (!platform) return;
  auto descriptor = ParseJson(exchange.request.body);
  // The order matters: indexing by key throws on a JSON value such as an array, so is_object comes
  // first. On an object, a missing key is inserted as null, which then fails is_string.
  if (!descriptor || !descriptor->is_object() || !(*descriptor)["swaggerUrl"].is_string()) {
    SendParseError(exchange, "The request body is not a job descriptor", "BAD_REQUEST", {"body", "request body"},
                   "expected a JSON object with 'name' and 'swaggerUrl'");
    return;
  }
  // A missing name, or one that is not a string, becomes empty here and is refused by CreateJob as
  // MISSING_NAME, after the document has been looked up.
  const std::string name = (*descriptor)["name"].is_string() ? (*descriptor)["name"].get<std::string>() : "";
  const std::string url = (*descriptor)["swaggerUrl"].get<std::string>();
  CreateJob(state, exchange, name, *platform, FromUrl(state, exchange, url));
}

void GenerateFromUpload(ServiceState& state, Exchange& exchange, const std::string& platformId) {
  const auto platform = CheckSubmit(exchange, platformId);
  if (!platform) return;
  // The multipart body holds the document, so the SDK name comes from the query string.
  CreateJob(state, exchange, FindValue(exchange.query, "name").value_or(""), *platform, FromUpload(exchange));
}

// Here the body is the document itself, and both name and platform come from the path.
void GenerateFromContent(ServiceState& state, Exchange& exchange, const std::string& name, const std::string& platformId) {
  const auto platform = CheckSubmit(exchange, platformId);
  if (!platform) return;
  CreateJob(state, exchange, name, *platform, FromBody(exchange));
}

std::string StatusMessage(const Job& job, JobStatus status) {
  switch (status) {
    case JobStatus::NotStarted:
      return "The job is waiting to start";
    case JobStatus::ValidatingSpec:
      return "Validating the OpenAPI document";
    case JobStatus::Running:
      return "Generating the " + std::string(PlatformDisplayName(job.sdk.platform)) + " SDK";
    case JobStatus::Finished:
      return "The SDK is ready";
    case JobStatus::ValidationFailed:
      // Has no single message: AnswerStatus lists the report's error lines for this status and
      // does not call this function for it.
      break;
  }
  return {};
}

void AnswerStatus(ServiceState& state, Exchange& exchange, Job& job) {
  // Reads the status once through Poll, so the status name and the messages in one answer agree.
  // The download and documentation checks use Current instead.
  const JobStatus status = state.jobs.Poll(job);
  Json messages = Json::array();
  if (status == JobStatus::ValidationFailed) {
    // One message for each error line, where the other statuses send exactly one message.
    for (const auto& line : ErrorLines(job.report)) messages.push_back(Json{{"message", line}});
  } else {
    messages.push_back(Json{{"message", StatusMessage(job, status)}});
  }
  SendJson(exchange.response, 200, Json{{"status", JobStatusName(status)}, {"messages", messages}});
}

// The download and the documentation exist once the job has finished.
bool CheckFinished(ServiceState& state, Exchange& exchange, const Job& job) {
  const JobStatus status = state.jobs.Current(job);
  if (status == JobStatus::ValidationFailed) {
    SendError(exchange, 404, "The job ended without an SDK: the OpenAPI document is not valid");
    return false;
  }
  // 409 tells the client to ask again later, while the 404 above is final for this job.
  if (status != JobStatus::Finished) {
    SendError(exchange, 409, "The SDK is not ready yet; the job is " + std::string(JobStatusName(status)));
    return false;
  }
  return true;
}

void AnswerDownload(ServiceState& state, Exchange& exchange, Job& job) {
  if (!CheckFinished(state, exchange, job)) return;
  // The archive is built on the first download and kept in the job, so later downloads send the
  // same bytes. A failed build stores nothing, and the next request tries again.
  if (!job.archive) {
    auto archive = BuildSdkArchive(job.sdk);
    if (!archive) {
      SendError(exchange, 500, archive.error().message);
      return;
    }
    job.archive = std::move(*archive);
  }
  exchange.response.status = 200;
  exchange.response.set_header("Content-Disposition", "attachment; filename=\"" + FolderName(job.sdk.name) + ".zip\"");
  exchange.response.set_content(*job.archive, "application/zip");
}

}  // namespace

void HandleDeveloperService(ServiceState& state, Exchange& exchange) {
  const auto& s = exchange.segments;
  const std::string& method = exchange.request.method;
  const bool post = method == "POST";
  const bool get = method == "GET" || method == "HEAD";
  // Guarantees at least three segments, so s[2] may be read wherever api has been tested first.
  const bool api = s.size() >= 3 && s[0] == "corvel" && s[1] == "api";
  if (api && post && s[2] == "validate" && s.size() == 3) {
    // A missing url parameter becomes an empty string, which FromUrl answers with MISSING_URL.
    if (auto submitted = FromUrl(state, exchange, FindValue(exchange.query, "url").value_or(""))) {
      AnswerValidation(exchange, *submitted);
    }
    return;
  }
  if (api && post && s[2] == "validate" && s.size() == 4 && (s[3] == "upload" || s[3] == "raw")) {
    auto submitted = s[3] == "upload" ? FromUpload(exchange) : FromBody(exchange);
    if (submitted) AnswerValidation(exchange, *submitted);
    return;
  }
  if (api && s[2] == "generator") {
    // "upload" is also a possible SDK name; a multipart body tells the file upload apart.
    if (post && s.size() == 5 && s[3] == "upload" && exchange.request.is_multipart_form_data()) {
      GenerateFromUpload(state, exchange, s[4]);
      return;
    }
    // With four segments the last is the platform; with five, s[3] is the SDK name and s[4] the
    // platform. The upload form has to be tested before these, since it also has five segments.
    if (post && s.size() == 4) return GenerateFromUrl(state, exchange, s[3]);
    if (post && s.size() == 5) return GenerateFromContent(state, exchange, s[3], s[4]);
    if (get && s.size() == 5 && (s[4] == "status" || s[4] == "download" || s[4] == "docs")) {
      // For GET requests s[3] is a job id, not a name. An unknown id is answered here, so the
      // functions below receive an existing job.
      Job* job = state.jobs.Find(s[3]);
      if (job == nullptr) return SendError(exchange, 404, "No job with id '" + s[3] + "'");
      if (s[4] == "status") return AnswerStatus(state, exchange, *job);
      if (s[4] == "download") return AnswerDownload(state, exchange, *job);
      if (CheckFinished(state, exchange, *job)) {
        SendText(exchange.response, 200, SdkReadme(job->sdk), "text/markdown; charset=utf-8");
      }
      return;
    }
  }
  // Catches wrong methods and segment counts as well as unknown paths, such as a GET on the
  // validate operation.
  SendError(exchange, 404, "No such operation: " + method + " " + exchange.request.path);
}

}  // namespace corvel::devservice
