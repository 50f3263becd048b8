/*
 * Gathers the pieces of an HTTP request through chained setters and turns them into one
 * http::Request in Build. Build settles the URL first, then picks a single body source, and copies
 * the headers last because producing a body may set Content-Type. Streams given as a file or as
 * the body are read in full into memory during Build, and file streams are closed then. Building
 * therefore uses up the streams, and a Request that holds file streams cannot be built a second
 * time.
 */
#include "hostlib/rest/request.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>

#include "hostlib/common/format.hpp"
#include "hostlib/common/json_encoder.hpp"
#include "hostlib/http/header_syntax.hpp"
#include "hostlib/http/multipart.hpp"

namespace vantle::rest {
namespace {

// Reads the stream from its current position to its end; a null stream gives empty text. `what`
// names the source in error messages.
Result<std::string> ReadAll(std::istream* stream, std::string_view what) {
  if (!stream) return std::string();
  const auto* file = dynamic_cast<const std::ifstream*>(stream);
  const auto* both = dynamic_cast<const std::fstream*>(stream);
  // Reading a closed file stream would yield no characters and look like an empty file, so it is
  // turned into an error first.
  if ((file && !file->is_open()) || (both && !both->is_open())) {
    return Fail("unable to read " + std::string(what) + ": the file is closed");
  }
  std::ostringstream out;
  out << stream->rdbuf();
  if (stream->bad()) return Fail("unable to read " + std::string(what));
  return out.str();
}

// A stream over a file is closed once its content is no longer needed; other
// streams have nothing to close.
void CloseIfFile(std::istream* stream) {
  // The casts give null for a null stream or one of another kind, so both pass through untouched.
  if (auto* file = dynamic_cast<std::ifstream*>(stream)) {
    file->close();
  } else if (auto* both = dynamic_cast<std::fstream*>(stream)) {
    both->close();
  }
}

// A JSON value that has no JSON text: a NaN or infinite number.
std::optional<std::string> UnsupportedValue(const nlohmann::ordered_json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "+Inf" : "-Inf";
    return std::nullopt;
  }
  // Arrays and objects are searched depth first and the first bad number wins: an object holding
  // the array [1, infinity] gives "+Inf". Strings, booleans, integers and null always pass.
  if (value.is_structured()) {
    for (const auto& element : value) {
      if (auto bad = UnsupportedValue(element)) return bad;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string CanonicalHeaderKey(std::string_view name) {
  if (!std::ranges::all_of(name, [](char c) { return http::IsTokenByte(static_cast<unsigned char>(c)); })) {
    return std::string(name);
  }
  std::string key(name);
  // True at the start and after each hyphen. For "x-REQUEST-id", x is raised, the hyphen sets the
  // flag again, R stays and EQUEST is lowered, then i is raised, giving "X-Request-Id".
  bool upper = true;
  for (char& c : key) {
    if (upper && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    upper = c == '-';
  }
  return key;
}

Request::Request(std::string method, std::string rawUrl) : method_(std::move(method)), rawUrl_(std::move(rawUrl)) {}

Request& Request::Method(std::string method) {
  method_ = std::move(method);
  return *this;
}

Request& Request::Add(std::string_view key, std::string value) {
  // Add and Set both store under the canonical name, so "content-type" and "Content-Type" share
  // one entry.
  header_[CanonicalHeaderKey(key)].push_back(std::move(value));
  return *this;
}

Request& Request::Set(std::string_view key, std::string value) {
  header_[CanonicalHeaderKey(key)] = {std::move(value)};
  return *this;
}

Request& Request::Query(std::string key, std::string value) {
  queryParams_[std::move(key)].push_back(std::move(value));
  return *this;
}

Request& Request::Field(std::string key, std::string value) {
  formParams_[std::move(key)].push_back(std::move(value));
  return *this;
}

Request& Request::File(std::string name, rest::File file) {
  files_[std::move(name)].push_back(std::move(file));
  return *this;
}

Request& Request::Body(std::string bytes) {
  body_ = std::move(bytes);
  return *this;
}

// Without this overload a string literal would convert equally well to the string and the JSON
// overload and not compile. A null pointer is sent as empty text.
Request& Request::Body(const char* text) { return Body(std::string(text ? text : "")); }

Request& Request::Body(std::shared_ptr<std::istream> stream) {
  if (stream) {
    body_ = std::move(stream);
  } else {
    // A null stream removes a custom body set earlier rather than keeping it.
    body_ = std::monostate{};
  }
  return *this;
}

Request& Request::Body(nlohmann::ordered_json value) {
  body_ = std::move(value);
  return *this;
}

Result<std::string> Request::BuildURL() const {
  // With nothing to merge, the URL is returned as given, so its own query is not decoded and
  // encoded again here.
  if (rawUrl_.empty() || queryParams_.empty()) return rawUrl_;
  auto url = http::ParseURL(rawUrl_);
  if (!url) return std::unexpected(url.error());
  // Values already in the URL come first under each key.
  http::Values query = http::ParseQuery(url->rawQuery);
  for (const auto& [key, values] : queryParams_) {
    auto& merged = query[key];
    // A URL ending in ?a=1 with Query("a", "2") ends up with the values 1 and 2 under a, in that
    // order.
    merged.insert(merged.end(), values.begin(), values.end());
  }
  url->rawQuery = http::EncodeForm(query);
  return url->String();
}

Result<std::string> Request::BuildMultipartBody() {
  // Every file stream is closed when this ends, whatever happens on the way.
  struct CloseFiles {
    std::map<std::string, std::vector<rest::File>>& files;
    // Running this in a destructor covers the early return on a failed read as well, including
    // files that were not reached yet.
    ~CloseFiles() {
      for (auto& [name, list] : files) {
        for (auto& file : list) CloseIfFile(file.Content.get());
      }
    }
  } closeFiles{files_};

  std::vector<http::FilePart> parts;
  // Adding to the end of a deque leaves references to earlier elements valid; a vector could move
  // them as it grows.
  std::deque<std::string> contents;  // the parts' contents, kept in place while the body is written
  for (const auto& [fieldName, list] : files_) {
    for (const auto& file : list) {
      auto content = ReadAll(file.Content.get(), "the content of file " + fmt::Quote(file.Name));
      if (!content) return std::unexpected(content.error());
      parts.push_back(http::FilePart{fieldName, file.Name, file.Type, contents.emplace_back(std::move(*content))});
    }
  }
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [key, values] : formParams_) {
    for (const auto& value : values) fields.emplace_back(key, value);
  }
  http::MultipartBody multipart = http::BuildMultipart(parts, fields);
  // Replaces a Content-Type set by the caller, because the header has to carry the boundary used
  // in this body.
  Set("Content-Type", std::move(multipart.contentType));
  return std::move(multipart.body);
}

Result<std::string> Request::BuildCustomBody() const {
  if (const auto* bytes = std::get_if<std::string>(&body_)) return *bytes;
  if (const auto* stream = std::get_if<std::shared_ptr<std::istream>>(&body_)) {
    auto content = ReadAll(stream->get(), "the request body");
    CloseIfFile(stream->get());
    return content;
  }
  if (const auto* value = std::get_if<nlohmann::ordered_json>(&body_)) {
    // Checked before encoding so that the error can name the value, as in "Invalid JSON request:
    // json: unsupported value: NaN".
    if (auto bad = UnsupportedValue(*value)) {
      return Fail(fmt::Sprintf("Invalid JSON request: %v", "json: unsupported value: " + *bad));
    }
    return json::Encode(*value);
  }
  return std::string();
}

Result<http::Request> Request::Build() {
  // A URL error returns before any stream is read or closed.
  auto url = BuildURL();
  if (!url) return std::unexpected(url.error());

  Result<std::string> body;
  // Only one source is used: with files present, form values travel as parts of the multipart body
  // and a custom body is ignored; with form values alone, the custom body is ignored too.
  if (!files_.empty()) {
    body = BuildMultipartBody();
  } else if (!formParams_.empty()) {
    Set("Content-Type", "application/x-www-form-urlencoded");
    body = http::EncodeForm(formParams_);
  } else {
    body = BuildCustomBody();
  }
  if (!body) return std::unexpected(body.error());

  http::Request request;
  request.method = method_.empty() ? "GET" : method_;
  if (!http::IsToken(request.method)) return Fail("net/http: invalid method " + fmt::Quote(request.method));
  // BuildURL may have returned the raw text unparsed, so this is where a malformed URL without
  // added query values is caught.
  auto parsed = http::ParseURL(*url);
  if (!parsed) return std::unexpected(parsed.error());
  request.url = parsed->String();
  request.body = std::move(*body);
  // Has to follow the body step, which may have changed Content-Type in header_.
  for (const auto& [name, values] : header_) {
    for (const auto& value : values) request.headers.emplace_back(name, value);
  }
  return request;
}

}  // namespace vantle::rest
