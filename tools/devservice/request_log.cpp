/*
 * Turns an answered exchange into a JSON record and appends records to a file, one per line.
 * DescribeExchange assembles the record, with Headers and DescribeBody deciding what may appear in
 * it. Credentials are replaced on the way in: the Authorization header by the token registry's
 * description, secret form fields by a mask. Write prints what it is given, so masking has to
 * happen before it.
 */
#include "request_log.hpp"

#include <chrono>
#include <ctime>
#include <set>

namespace corvel::devservice {
namespace {

constexpr std::size_t kLoggedBodyLimit = 4096;

// Names are compared exactly, so a new secret form field must be added here or its value is logged
// in full.
const std::set<std::string> kSecretFormFields = {"refresh_token", "password", "apikey", "passcode", "client_secret",
                                                 "uaa_client_secret"};

std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps the milliseconds within the second, 0 to 999. strftime writes 19
  // characters and the suffix adds five, which fits the 40-byte buffer.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

Json Headers(const Exchange& exchange, const TokenRegistry& tokens) {
  Json headers = Json::object();
  // Headers are picked by name, so one not listed here or handled below stays out of the log.
  for (const char* name : {"Content-Type", "Accept", "x-codegen-origin", "User-Agent"}) {
    if (exchange.request.has_header(name)) headers[name] = exchange.Header(name);
  }
  if (exchange.request.has_header("Authorization")) {
    headers["Authorization"] = tokens.Describe(exchange.Header("Authorization"));
  }
  return headers;
}

void DescribeBody(const Exchange& exchange, Json& record) {
  const httplib::Request& request = exchange.request;
  if (request.is_multipart_form_data()) {
    Json parts = Json::array();
    // For multipart requests the length is the sum of the part contents, without boundaries and
    // part headers. The contents themselves are not logged.
    std::size_t length = 0;
    for (const auto& [name, part] : request.files) {
      parts.push_back(Json{{"name", name},
                           {"filename", part.filename},
                           {"content_type", part.content_type},
                           {"length", part.content.size()}});
      length += part.content.size();
    }
    record["body_length"] = length;
    record["parts"] = parts;
    return;
  }
  record["body_length"] = request.body.size();
  if (request.body.empty()) return;
  // A prefix test, so a content type followed by "; charset=UTF-8" still counts as a form.
  if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    Json form = Json::object();
    for (const auto& [key, value] : ParseFormValues(request.body)) {
      // An empty secret stays empty, which lets a reader tell a blank field from a masked one.
      form[key] = kSecretFormFields.contains(key) ? Json(value.empty() ? "" : "[masked]") : Json(value);
    }
    // Forms are logged whatever their size; the limit applies to the other bodies, which beyond
    // 4096 bytes leave only their length.
    record["form"] = form;
  } else if (request.body.size() <= kLoggedBodyLimit) {
    record["body"] = request.body;
  }
}

}  // namespace

vantle::Result<std::unique_ptr<RequestLog>> RequestLog::Open(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return vantle::Fail("cannot open the request log '" + file.string() + "'");
  // The constructor is private, so make_unique cannot be used here.
  return std::unique_ptr<RequestLog>(new RequestLog(std::move(out)));
}

void RequestLog::Write(const Json& record) {
  // Readers follow the log while the service runs, so every line is flushed.
  out_ << DumpJson(record) << '\n' << std::flush;
}

Json DescribeExchange(const Exchange& exchange, const TokenRegistry& tokens) {
  Json query = Json::object();
  for (const auto& [key, value] : exchange.query) {
    // When a key is repeated, the first value met is kept.
    if (!query.contains(key)) query[key] = value;
  }
  const std::string_view target = exchange.request.target;
  Json record{{"time", TimeStamp()},
              {"listener", exchange.scheme},
              {"host", exchange.hostHeader},
              {"service", ServiceName(exchange.host.kind)},
              {"region", exchange.host.region},
              {"method", exchange.request.method},
              {"path", std::string(target.substr(0, target.find('?')))},
              {"query", query},
              {"headers", Headers(exchange, tokens)}};
  // Present only when true, so readers must take a missing field as false.
  if (exchange.host.stage1) record["stage1"] = true;
  DescribeBody(exchange, record);
  record["status"] = exchange.response.status;
  return record;
}

}  // namespace corvel::devservice
