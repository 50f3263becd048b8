#include "corvel/api/plain_request.hpp"

#include <utility>

namespace corvel::api {

RequestResult GetWithoutToken(vantle::http::Transport& transport, const std::string& url) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = url;
  RequestResult result;
  auto response = transport.Send(request);
  if (!response) {
    result.errors.push_back(response.error().message);
    return result;
  }
  result.body = std::move(response->body);
  result.response = std::move(*response);
  return result;
}

bool AnswersOK(vantle::http::Transport& transport, const std::string& url) {
  const RequestResult result = GetWithoutToken(transport, url);
  return result.response && result.response->status == 200;
}

}  // namespace corvel::api
