// A transport that answers from a script taken from the fuzzer's input, so that
// the clients' evaluation of service answers runs without a server. Each answer
// is "<status> <body>" with a three-digit status; an answer without one, and any
// request after the script ran out, gets no response (a transport error).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostlib/http/transport.hpp"

namespace corvel::fuzz {

class ScriptedTransport final : public vantle::http::Transport {
 public:
  explicit ScriptedTransport(std::vector<std::string_view> answers) : answers_(std::move(answers)) {}

  vantle::Result<vantle::http::Response> Send(const vantle::http::Request& request) override;

  std::size_t requestsSent() const { return sent_; }

 private:
  std::vector<std::string_view> answers_;
  std::size_t sent_ = 0;
};

}  // namespace corvel::fuzz
