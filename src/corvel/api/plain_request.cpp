#include "corvel/api/plain_request.hpp"

#include <utility>

namespace corvel::api {

RequestResult GetWithoutToken(vantle::http::Transport& transport, const std::string& url,
                              const vantle::http::BodySink& sink) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = url;
  // A body that goes to a sink is a download: like the token wrapper's, it
  // stops for an interrupt so that its caller can clean up.
  request.stopOnInterrupt = static_cast<bool>(sink);
  auto response = sink ? transport.SendToSink(request, sink) : transport.Send(request);
  if (!response) return NoResponse(response.error());
  RequestResult result;
  result.body = std::move(response->body);
  result.response = std::move(*response);
  return result;
}

bool AnswersOK(vantle::http::Transport& transport, const std::string& url) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = url;
  // Only the status counts: the transfer stops at the first piece of the body,
  // so a large or endless answer costs neither memory nor time.
  long status = 0;
  const auto response =
      transport.SendToSink(request, [&status](const vantle::http::Response& head, std::string_view) -> vantle::Status {
        status = head.status;
        return vantle::Fail("status known");
      });
  if (response) status = response->status;  // an answer without a body
  return status == 200;
}

}  // namespace corvel::api
