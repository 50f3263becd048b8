#include "corvel/api/token_wrapper.hpp"

#include <utility>

#include "hostlib/http/multipart.hpp"
#include "hostlib/http/url.hpp"

namespace corvel::api {

namespace {

using vantle::http::Request;

// Appends the key=value texts to `url`, the value percent-encoded.
std::string WithQuery(const std::string& url, const std::vector<std::string>& query) {
  std::string result = url;
  for (const auto& text : query) {
    const auto equals = text.find('=');
    const std::string_view key = std::string_view(text).substr(0, equals);
    const std::string_view value =
        equals == std::string::npos ? std::string_view() : std::string_view(text).substr(equals + 1);
    result += result.find('?') == std::string::npos ? '?' : '&';
    result += vantle::http::QueryEscape(key);
    result += '=';
    result += vantle::http::QueryEscape(value);
  }
  return result;
}

void SetExtraHeaders(Request& request, const ExtraHeaders& headers) {
  for (const auto& [name, value] : headers) vantle::http::SetHeader(request.headers, name, value);
}

void SetBody(Request& request, const RequestData& data) {
  switch (data.kind()) {
    case RequestData::Kind::None:
      break;
    case RequestData::Kind::Record:
      vantle::http::SetHeader(request.headers, "Content-Type", "application/json");
      request.body = data.content();
      break;
    case RequestData::Kind::Text:
      request.body = data.content();
      break;
  }
}

class tokenWrapper final : public TokenWrapper {
 public:
  tokenWrapper(vantle::http::Transport& transport, std::string token, RefreshFunc refreshFunc)
      : transport_(transport), token(std::move(token)), refreshFunc(std::move(refreshFunc)) {}

  RequestResult Delete(const std::string& url, const ResponseDecoder& respStruct,
                       const std::vector<std::string>& query) override {
    return Send(NewRequest("DELETE", WithQuery(url, query)), respStruct);
  }

  RequestResult DeleteWithExtraHeaders(const std::string& url, const ResponseDecoder& respStruct,
                                       const ExtraHeaders& headers) override {
    auto request = NewRequest("DELETE", url);
    SetExtraHeaders(request, headers);
    return Send(std::move(request), respStruct);
  }

  RequestResult Get(const std::string& url, const ResponseDecoder& respStruct,
                    const std::vector<std::string>& query) override {
    return Send(NewRequest("GET", WithQuery(url, query)), respStruct);
  }

  RequestResult GetWithExtraHeaders(const std::string& url, const ResponseDecoder& respStruct,
                                    const ExtraHeaders& headers) override {
    auto request = NewRequest("GET", url);
    SetExtraHeaders(request, headers);
    return Send(std::move(request), respStruct);
  }

  RequestResult Post(const std::string& url, const RequestData& data, const ResponseDecoder& respStruct,
                     const std::vector<std::string>& query) override {
    auto request = NewRequest("POST", WithQuery(url, query));
    SetBody(request, data);
    return Send(std::move(request), respStruct);
  }

  RequestResult PostWithExtraHeaders(const std::string& url, const RequestData& data,
                                     const ResponseDecoder& respStruct, const ExtraHeaders& headers) override {
    auto request = NewRequest("POST", url);
    SetBody(request, data);
    SetExtraHeaders(request, headers);
    return Send(std::move(request), respStruct);
  }

  RequestResult PostWithFile(const std::string& url, const RequestData& /*data*/, const ResponseDecoder& respStruct,
                             const ExtraHeaders& headers, const RequestFile& file,
                             const std::vector<std::string>& query) override {
    auto request = NewRequest("POST", WithQuery(url, query));
    SetExtraHeaders(request, headers);
    auto form = vantle::http::BuildMultipart({{"file", file.Path, "application/octet-stream", file.Content}});
    vantle::http::SetHeader(request.headers, "Content-Type", form.contentType);
    request.body = std::move(form.body);
    return Send(std::move(request), respStruct);
  }

 private:
  static Request NewRequest(std::string method, std::string url) {
    Request request;
    request.method = std::move(method);
    request.url = std::move(url);
    return request;
  }

  RequestResult Send(Request request, const ResponseDecoder& respStruct) {
    auto result = Attempt(request);
    if (result.response && (result.response->status == 401 || result.response->status == 403)) {
      auto refreshed = refreshFunc ? refreshFunc() : vantle::Result<std::string>(vantle::Fail("no refresh"));
      if (!refreshed) return RequestResult{std::nullopt, {}, {std::string(kTokenRefreshFailed)}};
      token = std::move(*refreshed);
      result = Attempt(request);
    }
    // Only the answer handed back fills the caller's record.
    if (result.response && respStruct) {
      if (auto decoded = respStruct(result.body); !decoded) result.errors.push_back(decoded.error().message);
    }
    return result;
  }

  // One sending of `request` with the current token; the Authorization header
  // is set last so that no caller header can replace it.
  RequestResult Attempt(Request& request) {
    vantle::http::SetHeader(request.headers, "Authorization", token);
    auto sent = transport_.Send(request);
    if (!sent) return RequestResult{std::nullopt, {}, {sent.error().message}};
    // The body moves to the result rather than being copied: an SDK archive can
    // be a hundred megabytes.
    RequestResult result;
    result.body = std::move(sent->body);
    result.response = std::move(*sent);
    return result;
  }

  vantle::http::Transport& transport_;
  std::string token;
  RefreshFunc refreshFunc;
};

}  // namespace

std::unique_ptr<TokenWrapper> NewTokenWrapper(vantle::http::Transport& transport, std::string token,
                                              RefreshFunc refreshFunc) {
  return std::make_unique<tokenWrapper>(transport, std::move(token), std::move(refreshFunc));
}

}  // namespace corvel::api
