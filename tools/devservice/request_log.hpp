// The request log: one JSON line per request with the service it reached,
// method, path, query, the headers that matter, the body (small ones only)
// and the answer's status. Secrets never reach it: tokens are named by id,
// and the secret fields of token requests are masked.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>

#include "exchange.hpp"
#include "hostlib/common/error.hpp"
#include "token_registry.hpp"

namespace corvel::devservice {

class RequestLog {
 public:
  // Appends to `file`, creating it when needed.
  static vantle::Result<std::unique_ptr<RequestLog>> Open(const std::filesystem::path& file);

  void Write(const Json& record);

 private:
  explicit RequestLog(std::ofstream out) : out_(std::move(out)) {}
  std::ofstream out_;
};

// The log record of a request that has been answered.
Json DescribeExchange(const Exchange& exchange, const TokenRegistry& tokens);

}  // namespace corvel::devservice
