/*
 * Plays the script back in order, one answer per Send, as a response or an error.
 */
#include "scripted_transport.hpp"

namespace corvel::fuzz {

vantle::Result<vantle::http::Response> ScriptedTransport::Send(const vantle::http::Request& request) {
  if (sent_ >= answers_.size()) return vantle::Fail("script ended: no answer for " + request.url);
  // The answer is used up before it is checked, so a malformed one fails only its own request.
  std::string_view answer = answers_[sent_++];
  if (answer.size() < 3) return vantle::Fail("no answer for " + request.url);
  long status = 0;
  for (char digit : answer.substr(0, 3)) {
    if (digit < '0' || digit > '9') return vantle::Fail("no answer for " + request.url);
    status = status * 10 + (digit - '0');
  }
  answer.remove_prefix(3);
  // Only one space is dropped: "200  x" gives status 200 and the body " x".
  if (!answer.empty() && answer.front() == ' ') answer.remove_prefix(1);

  vantle::http::Response response;
  response.status = status;
  response.body = std::string(answer);
  response.effectiveURL = request.url;
  return response;
}

}  // namespace corvel::fuzz
