#include "corvel/api/plain_request.hpp"

namespace corvel::api {

bool AnswersOK(vantle::http::Transport& transport, const std::string& url) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = url;
  const auto response = transport.Send(request);
  return response && response->status == 200;
}

}  // namespace corvel::api
