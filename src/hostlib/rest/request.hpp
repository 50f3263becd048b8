// Request: collects method, URL, headers, query and form values, files and a
// custom body, and builds one HTTP request from them.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/http/url.hpp"

namespace vantle::rest {

// Header fields by canonical name, each with its values in the order added.
using HeaderMap = std::map<std::string, std::vector<std::string>>;

// "content-type" -> "Content-Type": the first letter and every letter after a
// hyphen in upper case, the rest in lower case. A name with a space or another
// character that no header name holds comes back unchanged.
std::string CanonicalHeaderKey(std::string_view name);

// A file of a multipart body. A file stream given as `Content` is closed once
// the body is built, whether building succeeded or not.
struct File {
  std::string Name;                      // the part's file name
  std::shared_ptr<std::istream> Content;  // read to its end; none sends an empty part
  std::string Type;                      // the part's media type; empty is application/octet-stream
};

class Request {
 public:
  Request(std::string method, std::string rawUrl);

  Request& Method(std::string method);
  Request& Add(std::string_view key, std::string value);  // adds a header value
  Request& Set(std::string_view key, std::string value);  // replaces a header's values
  Request& Query(std::string key, std::string value);
  Request& Field(std::string key, std::string value);
  Request& File(std::string name, rest::File file);
  // The custom body: bytes or text are sent unchanged, a stream is read to its
  // end, a JSON value is sent in compact form.
  Request& Body(std::string bytes);
  Request& Body(const char* text);
  Request& Body(std::shared_ptr<std::istream> stream);
  Request& Body(nlohmann::ordered_json value);

  // The HTTP request: URL with the query values merged in, the body (files, else
  // form values, else the custom body) and the headers.
  Result<http::Request> Build();

  const HeaderMap& header() const { return header_; }

 private:
  using CustomBody = std::variant<std::monostate, std::string, std::shared_ptr<std::istream>, nlohmann::ordered_json>;

  Result<std::string> BuildURL() const;
  Result<std::string> BuildMultipartBody();
  Result<std::string> BuildCustomBody() const;

  std::string method_;
  std::string rawUrl_;
  HeaderMap header_;
  http::Values queryParams_;
  http::Values formParams_;
  std::map<std::string, std::vector<rest::File>> files_;
  CustomBody body_;
};

}  // namespace vantle::rest
